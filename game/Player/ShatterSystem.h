/*
 * Holds the settings, the per-piece poses and the component that animates them. A piece's rest
 * pose and its shattered pose sit side by side in PieceData, so either end can be reached by tween
 * or at once.
 */
#pragma once
// Breaks the character into its pieces (the direct children of this object) and flies them
// back together, each as one tween sequence that the caller can extend.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/tween/tween.h"

enum class DelayMode { Random = 0, ByDistance = 1, ByDistanceReverse = 2, None = 3 };
// Animating covers both directions; the state alone does not tell an explosion from an assembly.
enum class ShatterState { Assembled = 0, Shattered = 1, Animating = 2 };

ENG_ENUM(DelayMode, {DelayMode::Random, "Random"}, {DelayMode::ByDistance, "ByDistance"},
         {DelayMode::ByDistanceReverse, "ByDistanceReverse"}, {DelayMode::None, "None"});
ENG_ENUM(ShatterState, {ShatterState::Assembled, "Assembled"}, {ShatterState::Shattered, "Shattered"},
         {ShatterState::Animating, "Animating"});

struct ShatterSettings {
  // Mesafe
  float minDistance = 2;
  float maxDistance = 5;
  // Süre
  float minDuration = 0.5f;
  // The start delay comes on top: with the defaults a piece can finish as late as 1 + 0.3 = 1.3.
  float maxDuration = 1;
  // Ease
  eng::Ease explodeEase = eng::Ease::OutBack;
  eng::Ease assembleEase = eng::Ease::InOutQuad;
  // Rotasyon
  bool useRotation = true;
  // Range of the offset drawn separately for each Euler axis and added to the rest rotation.
  float minRotation = 90;
  float maxRotation = 360;
  // Ölçek
  bool useScale = false;
  float targetScale = 0.8f;
  // Delay
  float maxDelay = 0.3f;
  DelayMode delayMode = DelayMode::Random;

  static void Reflect(eng::TypeBuilder<ShatterSettings>& t);
};

// The original values are set by RefreshPieces, the shattered ones by Shatter; rotation and scale
// among the latter are written only if their option is on.
struct PieceData {
  // Can yield null, so it is checked before each use.
  eng::Ref<eng::Object> transform;
  glm::vec3 originalLocalPos{0};
  glm::quat originalLocalRot{1, 0, 0, 0};
  glm::vec3 originalScale{1};
  glm::vec3 shatteredLocalPos{0};
  glm::quat shatteredLocalRot{1, 0, 0, 0};
  glm::vec3 shatteredScale{1};
  float distance = 0;
};

class ShatterSystem : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ShatterSystem>& t);

  ShatterState State() const { return currentState; }
  bool IsAnimating() const { return currentState == ShatterState::Animating; }
  eng::Sequence Shatter();
  eng::Sequence Assemble();
  eng::Sequence Toggle();
  void Stop(bool complete = false);
  void SetShatteredImmediate();
  void SetAssembledImmediate();
  void RefreshPieces();

  // RefreshPieces clears and refills this vector, so references to its elements must not be kept
  // across that call.
  const std::vector<PieceData>& pieces() const { return pieces_; }
  ShatterSettings settings;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // Void wrappers for Reflect that drop the returned sequence.
  void ShatterCommand() { Shatter(); }
  void AssembleCommand() { Assemble(); }
  void ToggleCommand() { Toggle(); }
  float Delay(float value, float maxDistance, bool explosion);
  float RandomRange(float a, float b);

  ShatterState currentState = ShatterState::Assembled;
  std::vector<PieceData> pieces_;
  eng::Sequence currentSequence;
};
