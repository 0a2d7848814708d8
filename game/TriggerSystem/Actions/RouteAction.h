#pragma once
// The action that moves an object along a route of designer-placed points with one path tween:
// straight segments or a Catmull-Rom curve, once, in endless laps or back and forth. A reset
// snaps the object back to where it stood when the action was set up (its first frame, or an
// earlier firing or reset).
//
// A firing with at least two points kills the running path tween where it stands and starts a
// new one over `duration` with `easeType`, from the object's current position through every
// point in order (points are in world space, or in this component's own space with
// useLocalSpace, turned into world space at the firing, so a route on the moving object itself
// does not drift with it). End behaviours:
//   Stop      one run; the object stays at the last point
//   Loop      endless runs, each starting again where the object stood when fired
//   PingPong  endless runs, alternately forward and backward
// With orientToPath the object faces along the path (looking 1 % of the path ahead) and is then
// turned by orientOffset (Euler degrees) about its own axes; without it its rotation is left
// alone. A firing with fewer than two points does nothing (the action still counts as
// triggered).
//
// Pause and Resume hold and continue the running tween; ClearRoute, AddPoint and
// AddCurrentPosition edit the route for the next firing.
//
// On the debug overlay the route is drawn in routeColor (curves in previewResolution pieces per
// segment) with a sphere at each point: green for the first, red for the last.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/math_traits.h"
#include "engine/math/ease.h"
#include "engine/render/debug_draw.h"

namespace TriggerSystem {

enum class RouteType { Linear = 0, CatmullRom = 1 };

enum class RouteEndBehavior { Stop = 0, Loop = 1, PingPong = 2 };

// One point of a route.
struct RoutePoint {
  RoutePoint() = default;
  explicit RoutePoint(glm::vec3 pos) : position(pos) {}
  static void Reflect(eng::TypeBuilder<RoutePoint>& t);

  glm::vec3 position{0};  // world space, or the route action's own space with useLocalSpace
  float waitTime = 0;     // kept with the point; the motion does not stop at points
};

class RouteAction : public TriggerableBase, public eng::DebugDrawable {
 public:
  // Curve pieces per segment that the path tween measures.
  static constexpr int PATH_RESOLUTION = 10;
  // How far ahead along the path the object looks with orientToPath (a fraction of the path).
  static constexpr float LOOK_AHEAD = 0.01f;

  static void Reflect(eng::TypeBuilder<RouteAction>& t);

  // Empties the route.
  void ClearRoute();
  // Appends a point (in the route's space).
  void AddPoint(glm::vec3 position);
  // Holds the running tween; Resume plays it on. Both do nothing without one.
  void Pause();
  void Resume();

  // The point at t of the uniform Catmull-Rom segment from p1 to p2.
  static glm::vec3 CatmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t);

  glm::vec3 startPosition() const { return startPosition_; }
  glm::quat startRotation() const { return startRotation_; }
  bool IsMoving() const { return activeTween.IsActive(); }

  void OnDrawDebug(eng::DebugDraw& draw) override;

  // ---- designer settings ----
  eng::Ref<eng::Object> targetTransform;  // empty: the action's own object
  RouteType routeType = RouteType::Linear;
  RouteEndBehavior endBehavior = RouteEndBehavior::Stop;
  std::vector<RoutePoint> routePoints;
  bool useLocalSpace = false;
  bool orientToPath = false;
  glm::vec3 orientOffset{0};
  float duration = 5;
  eng::Ease easeType = eng::Ease::Linear;
  eng::Color routeColor{1, 0.92156863f, 0.015686275f, 1};
  int previewResolution = 50;  // used within 10..100

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  std::vector<glm::vec3> waypoints_;  // a firing's route in world space; its room is kept
  // Default target and start pose; runs once, at the first frame or an earlier firing or reset.
  void SetUp();
  // Authoring aids: a point at this component's own position (the origin of its own space with
  // useLocalSpace), and a point one unit along +z from the last one (not added).
  void AddCurrentPosition();
  RoutePoint AddPointAtEnd() const;
  // A point in world space as the route is drawn now.
  glm::vec3 GetPoint(size_t index) const;

  bool setUp_ = false;
  glm::vec3 startPosition_{0};
  glm::quat startRotation_{1, 0, 0, 0};
  // orientOffset on top of the path's facing: the facing the path last gave the target, and the
  // rotation written from it (so an update in which the path leaves the rotation alone does not
  // turn the target by the offset once more).
  glm::quat pathRotation_{1, 0, 0, 0};
  glm::quat writtenRotation_{1, 0, 0, 0};
  glm::quat offsetRotation_{1, 0, 0, 0};
  bool offsetWritten_ = false;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::RouteType, {TriggerSystem::RouteType::Linear, "Linear"},
         {TriggerSystem::RouteType::CatmullRom, "CatmullRom"});
ENG_ENUM(TriggerSystem::RouteEndBehavior, {TriggerSystem::RouteEndBehavior::Stop, "Stop"},
         {TriggerSystem::RouteEndBehavior::Loop, "Loop"},
         {TriggerSystem::RouteEndBehavior::PingPong, "PingPong"});
