/*
 * Records the local pose of each child as its rest pose, then tweens the children out to random
 * poses and back. RefreshPieces fills the piece list, Shatter writes the target poses into it and
 * tweens towards them, and Assemble tweens back to the recorded rest poses. Both fill the shared
 * currentSequence and hold currentState at Animating until its completion callback sets the final
 * state. The two immediate setters apply the same stored poses without a tween.
 */
#include "Player/ShatterSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/random.h"
#include "engine/math/vecmath.h"

using eng::Object;

void ShatterSettings::Reflect(eng::TypeBuilder<ShatterSettings>& t) {
  t.Field("minDistance", &ShatterSettings::minDistance);
  t.Field("maxDistance", &ShatterSettings::maxDistance);
  t.Field("minDuration", &ShatterSettings::minDuration);
  t.Field("maxDuration", &ShatterSettings::maxDuration);
  t.Field("explodeEase", &ShatterSettings::explodeEase);
  t.Field("assembleEase", &ShatterSettings::assembleEase);
  t.Field("useRotation", &ShatterSettings::useRotation);
  t.Field("minRotation", &ShatterSettings::minRotation);
  t.Field("maxRotation", &ShatterSettings::maxRotation);
  t.Field("useScale", &ShatterSettings::useScale);
  t.Field("targetScale", &ShatterSettings::targetScale);
  t.Field("maxDelay", &ShatterSettings::maxDelay);
  t.Field("delayMode", &ShatterSettings::delayMode);
}

void ShatterSystem::Reflect(eng::TypeBuilder<ShatterSystem>& t) {
  t.Menu("Game/Shatter System");
  t.Field("settings", &ShatterSystem::settings);
  t.State("currentState", &ShatterSystem::currentState);
  t.Getter("pieceCount", [](const ShatterSystem& s) { return static_cast<int>(s.pieces_.size()); });
  t.Command("Shatter", &ShatterSystem::ShatterCommand);
  t.Command("Assemble", &ShatterSystem::AssembleCommand);
  t.Command("Toggle", &ShatterSystem::ToggleCommand);
  t.Method("Shatter", &ShatterSystem::ShatterCommand);
  t.Method("Assemble", &ShatterSystem::AssembleCommand);
  t.Method("Toggle", &ShatterSystem::ToggleCommand);
  t.Method("SetShatteredImmediate", &ShatterSystem::SetShatteredImmediate);
  t.Method("SetAssembledImmediate", &ShatterSystem::SetAssembledImmediate);
  t.Method("RefreshPieces", &ShatterSystem::RefreshPieces);
  t.Method("Stop", &ShatterSystem::Stop);
}

// The rest pose is whatever local pose the children have at this moment.
void ShatterSystem::OnCreate() { RefreshPieces(); }

// The completion callback captures this, so the sequence must not outlive the component.
void ShatterSystem::OnDestroy() { currentSequence.Kill(false); }

// Takes the current local poses as the rest poses and resets the shattered ones to their defaults.
// Call it only while the pieces are assembled: during or after an explosion it would record the
// displaced poses, and Assemble would then bring the pieces back to those.
void ShatterSystem::RefreshPieces() {
  pieces_.clear();
  for (auto& child : object().children()) {
    PieceData p;
    eng::Transform& t = child->transform();
    p.transform = child.get();
    p.originalLocalPos = t.localPosition();
    p.originalLocalRot = t.localRotation();
    p.originalScale = t.localScale();
    // Distance from the parent's origin, not from the centre of the pieces; Shatter uses it to
    // order the delays.
    p.distance = glm::length(p.originalLocalPos);
    pieces_.push_back(p);
  }
}

float ShatterSystem::RandomRange(float a, float b) { return engine().random().Range(a, b); }

// The start delay of a piece; `value` is its distance (explosion) or displacement (assembly).
// With no spread (D = 0) the distance modes give 0.
float ShatterSystem::Delay(float value, float maxDistance, bool explosion) {
  // With maxDelay 0.3, maxDistance 4 and value 1 the ratio is 0.25. ByDistance then gives 0.075
  // for an explosion and 0.225 for an assembly, so near pieces leave first and far pieces return
  // first. ByDistanceReverse swaps the two results.
  const float md = settings.maxDelay;
  const float ratio = maxDistance > 0 ? value / maxDistance : 0.f;
  switch (settings.delayMode) {
    case DelayMode::Random: return RandomRange(0, md);
    case DelayMode::ByDistance:
      if (maxDistance <= 0) return 0;
      return explosion ? md * ratio : md * (1 - ratio);
    case DelayMode::ByDistanceReverse:
      if (maxDistance <= 0) return 0;
      return explosion ? md * (1 - ratio) : md * ratio;
    case DelayMode::None: return 0;
  }
  // Reached only if delayMode holds a number that is none of the enumerators.
  return 0;
}

namespace {
// Getter and setter pairs handed to the tweens. They work in local space, so the pieces keep
// following the parent if it moves during the animation.
glm::vec3 GetPos(Object& o) { return o.transform().localPosition(); }
void SetPos(Object& o, glm::vec3 v) { o.transform().SetLocalPosition(v); }
glm::vec3 GetEuler(Object& o) { return o.transform().localEulerAngles(); }
void SetEuler(Object& o, glm::vec3 v) { o.transform().SetLocalEulerAngles(v); }
glm::quat GetRot(Object& o) { return o.transform().localRotation(); }
void SetRot(Object& o, glm::quat q) { o.transform().SetLocalRotation(q); }
glm::vec3 GetScale(Object& o) { return o.transform().localScale(); }
void SetScale(Object& o, glm::vec3 v) { o.transform().SetLocalScale(v); }
}  // namespace

// Draws new random targets on each call and stores them in the pieces, where SetShatteredImmediate
// can find them later. The tweens read their start through the getters, while the targets are
// built from the rest pose, so repeated calls do not push the pieces further and further out.
eng::Sequence ShatterSystem::Shatter() {
  // Without this the old tweens would go on writing to the same transforms as the new ones.
  if (currentState == ShatterState::Animating) currentSequence.Kill(false);
  // Fills the list only when it is empty, so rest poses already recorded are kept.
  if (pieces_.empty()) RefreshPieces();
  currentState = ShatterState::Animating;
  eng::TweenSystem& tw = eng::Tweens();
  currentSequence = tw.MakeSequence();
  float maxDistance = 0;
  for (auto& p : pieces_) maxDistance = std::max(maxDistance, p.distance);
  for (auto& p : pieces_) {
    float flight = RandomRange(settings.minDistance, settings.maxDistance);
    float duration = RandomRange(settings.minDuration, settings.maxDuration);
    // A piece practically at the origin has no direction of its own, and normalizing a zero vector
    // would divide by zero, so it gets a random one.
    glm::vec3 dir = glm::length(p.originalLocalPos) > 1e-5f ? glm::normalize(p.originalLocalPos)
                                                            : engine().random().OnUnitSphere();
    // The flight is added to the rest distance: a piece at (0, 3, 4) with a flight of 2 ends at
    // (0, 4.2, 5.6), which is 7 from the origin instead of 5.
    p.shatteredLocalPos = p.originalLocalPos + dir * flight;
    float delay = Delay(p.distance, maxDistance, true);
    Object* piece = p.transform.get();
    if (piece) {
      currentSequence.Join(
          tw.To(*piece, GetPos, SetPos, p.shatteredLocalPos, duration).SetEase(settings.explodeEase).SetDelay(delay));
    }
    if (settings.useRotation) {
      float rx = RandomRange(settings.minRotation, settings.maxRotation);
      float ry = RandomRange(settings.minRotation, settings.maxRotation);
      float rz = RandomRange(settings.minRotation, settings.maxRotation);
      glm::vec3 e = eng::QuatToEuler(p.originalLocalRot) + glm::vec3(rx, ry, rz);
      // The target is kept as a quaternion for SetShatteredImmediate, and the tween takes its
      // Euler angles from that same quaternion, so both lead to the same orientation.
      p.shatteredLocalRot = eng::EulerToQuat(e);
      if (piece)
        currentSequence.Join(tw.To(*piece, GetEuler, SetEuler, eng::QuatToEuler(p.shatteredLocalRot), duration)
                                 .SetEase(settings.explodeEase)
                                 .SetDelay(delay));
    }
    if (settings.useScale) {
      // A factor on the piece's own scale: 2 with a targetScale of 0.8 becomes 1.6.
      p.shatteredScale = p.originalScale * settings.targetScale;
      if (piece)
        currentSequence.Join(
            tw.To(*piece, GetScale, SetScale, p.shatteredScale, duration).SetEase(settings.explodeEase).SetDelay(delay));
    }
  }
  currentSequence.OnComplete(this, [this] { currentState = ShatterState::Shattered; });
  return currentSequence;
}

// Starts from wherever the pieces are now, so it can also take over from an explosion that is
// still running.
eng::Sequence ShatterSystem::Assemble() {
  if (currentState == ShatterState::Animating) currentSequence.Kill(false);
  currentState = ShatterState::Animating;
  eng::TweenSystem& tw = eng::Tweens();
  currentSequence = tw.MakeSequence();
  float maxDistance = 0;
  // The spread is measured from the current displacements, not from the stored distance, so the
  // delays also fit pieces that were stopped halfway.
  for (auto& p : pieces_)
    if (Object* o = p.transform.get())
      maxDistance = std::max(maxDistance, glm::length(o->transform().localPosition() - p.originalLocalPos));
  for (auto& p : pieces_) {
    float duration = RandomRange(settings.minDuration, settings.maxDuration);
    Object* piece = p.transform.get();
    float m = piece ? glm::length(piece->transform().localPosition() - p.originalLocalPos) : 0.f;
    float delay = Delay(m, maxDistance, false);
    // The skip comes after the random draws, so a missing piece still uses up its numbers and the
    // draws of the later pieces do not shift.
    if (!piece) continue;
    currentSequence.Join(
        tw.To(*piece, GetPos, SetPos, p.originalLocalPos, duration).SetEase(settings.assembleEase).SetDelay(delay));
    if (settings.useRotation)
      currentSequence.Join(
          tw.To(*piece, GetRot, SetRot, p.originalLocalRot, duration).SetEase(settings.assembleEase).SetDelay(delay));
    if (settings.useScale)
      currentSequence.Join(
          tw.To(*piece, GetScale, SetScale, p.originalScale, duration).SetEase(settings.assembleEase).SetDelay(delay));
  }
  currentSequence.OnComplete(this, [this] { currentState = ShatterState::Assembled; });
  return currentSequence;
}

eng::Sequence ShatterSystem::Toggle() {
  // Only the Shattered state leads to Assemble. A toggle while Animating kills the running
  // sequence and starts a new explosion, even if the pieces were on their way back.
  return currentState == ShatterState::Shattered ? Assemble() : Shatter();
}

void ShatterSystem::Stop(bool complete) {
  if (currentSequence.IsActive()) currentSequence.Kill(complete);
  if (complete && currentState == ShatterState::Animating) currentState = ShatterState::Shattered;
}

void ShatterSystem::SetShatteredImmediate() {
  currentSequence.Kill(false);
  for (auto& p : pieces_) {
    Object* o = p.transform.get();
    // Zero is the default of shatteredLocalPos and marks a piece that Shatter has given no target
    // yet; such a piece stays where it is.
    if (!o || p.shatteredLocalPos == glm::vec3(0)) continue;
    o->transform().SetLocalPosition(p.shatteredLocalPos);
    o->transform().SetLocalRotation(p.shatteredLocalRot);
    if (settings.useScale) o->transform().SetLocalScale(p.shatteredScale);
  }
  currentState = ShatterState::Shattered;
}

void ShatterSystem::SetAssembledImmediate() {
  currentSequence.Kill(false);
  for (auto& p : pieces_) {
    Object* o = p.transform.get();
    if (!o) continue;
    o->transform().SetLocalPosition(p.originalLocalPos);
    o->transform().SetLocalRotation(p.originalLocalRot);
    // The scale is restored whatever useScale says, so a piece shrunk before the option was
    // switched off still gets its own size back.
    o->transform().SetLocalScale(p.originalScale);
  }
  currentState = ShatterState::Assembled;
}
