/*
 * Moves an object along designer-placed points by handing the whole route to one path tween. SetUp
 * records the target's pose once, before the first tween can move it, and a reset returns to that
 * pose. Each firing turns the points into world-space waypoints, replaces activeTween and, when an
 * orientation offset is wanted, hooks an update handler that adds the offset to the facing the
 * path gives. The debug drawing does not use the tween: it evaluates the points itself, as they
 * stand at that moment.
 */
#include "TriggerSystem/Actions/RouteAction.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/math/vecmath.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

namespace {

// An offset whose squared length is below this is no offset.
constexpr float kMinOffsetSquared = 1e-10f;
// Two rotations closer than this (degrees) are the same.
constexpr float kSameRotationDegrees = 1e-3f;

}  // namespace

void RoutePoint::Reflect(eng::TypeBuilder<RoutePoint>& t) {
  t.Field("position", &RoutePoint::position);
  t.Field("waitTime", &RoutePoint::waitTime);
}

void RouteAction::Reflect(eng::TypeBuilder<RouteAction>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Actions/Route Action");
  t.Field("targetTransform", &RouteAction::targetTransform);
  t.Field("routeType", &RouteAction::routeType);
  t.Field("endBehavior", &RouteAction::endBehavior);
  t.Field("routePoints", &RouteAction::routePoints);
  t.Field("useLocalSpace", &RouteAction::useLocalSpace);
  t.Field("orientToPath", &RouteAction::orientToPath);
  t.Field("orientOffset", &RouteAction::orientOffset);
  t.Field("duration", &RouteAction::duration);
  t.Field("easeType", &RouteAction::easeType);
  t.Field("routeColor", &RouteAction::routeColor);
  t.Field("previewResolution", &RouteAction::previewResolution);
  t.State("startPosition", &RouteAction::startPosition_);
  t.State("startRotation", &RouteAction::startRotation_);
  t.Getter("isMoving", [](const RouteAction& a) { return a.IsMoving(); });
  t.Method("ClearRoute", &RouteAction::ClearRoute);
  t.Method("Pause", &RouteAction::Pause);
  t.Method("Resume", &RouteAction::Resume);
  t.Method("AddPoint", &RouteAction::AddPoint);
  t.Command("AddCurrentPosition", &RouteAction::AddCurrentPosition);
}

void RouteAction::ClearRoute() { routePoints.clear(); }

void RouteAction::AddPoint(glm::vec3 position) { routePoints.emplace_back(position); }

void RouteAction::Pause() {
  if (activeTween.IsActive()) activeTween.Pause();
}

void RouteAction::Resume() {
  if (activeTween.IsActive()) activeTween.Play();
}

void RouteAction::AddCurrentPosition() {
  AddPoint(useLocalSpace ? glm::vec3(0) : transform().position());
}

RoutePoint RouteAction::AddPointAtEnd() const {
  // An empty route counts as ending at the origin, which gives (0, 0, 1); after a last point of
  // (2, 0, 5) the result is (2, 0, 6).
  const glm::vec3 last = routePoints.empty() ? glm::vec3(0) : routePoints.back().position;
  return RoutePoint(last + glm::vec3(0, 0, 1));
}

// The curve passes through p1 at t = 0 and p2 at t = 1, while p0 and p3 only shape the tangents.
// For one coordinate with the values 0, 0, 1, 1, t = 0.25 gives about 0.203 and t = 0.5 gives 0.5.
glm::vec3 RouteAction::CatmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.f * p1 + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                 (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

void RouteAction::OnFirstFrame() {
  SetUp();
  // Makes room ahead of time, so a firing need not allocate unless points have been added since.
  waypoints_.reserve(routePoints.size());
  TriggerableBase::OnFirstFrame();
}

void RouteAction::SetUp() {
  // Later calls must not record the pose again: by then the tween may have moved the object, and a
  // reset would return it to a place along the route.
  if (setUp_) return;
  setUp_ = true;
  if (!targetTransform) targetTransform = &object();
  if (eng::Object* o = targetTransform.get()) {
    startPosition_ = o->transform().position();
    startRotation_ = o->transform().rotation();
  }
}

void RouteAction::PerformTriggerAction(TriggerEventData&) {
  SetUp();
  // Tested before the kill, so a firing with too short a route leaves a tween that is already
  // running alone.
  if (routePoints.size() < 2) return;
  activeTween.Kill(false);
  activeTween.reset();
  eng::Object* target = targetTransform.get();
  if (!target) return;
  std::vector<glm::vec3>& waypoints = waypoints_;
  waypoints.clear();
  const eng::Transform& own = transform();
  for (const RoutePoint& p : routePoints)
    waypoints.push_back(useLocalSpace ? own.TransformPoint(p.position) : p.position);

  eng::PathOptions options;
  options.type = routeType == RouteType::CatmullRom ? eng::PathType::CatmullRom : eng::PathType::Linear;
  options.resolution = PATH_RESOLUTION;
  options.lookAhead = orientToPath ? LOOK_AHEAD : 0.f;
  eng::Tween tween = eng::Tweens().Path(target->transform(), waypoints, duration, options);
  tween.SetEase(easeType);
  // Stop sets no loops, so the tween keeps its single run; -1 makes the other two endless.
  if (endBehavior == RouteEndBehavior::Loop) tween.SetLoops(-1, eng::LoopType::Restart);
  else if (endBehavior == RouteEndBehavior::PingPong) tween.SetLoops(-1, eng::LoopType::Yoyo);
  activeTween = tween;

  // The limit applies to the squared length, so it stands for an offset of about 0.00001 degrees.
  if (orientToPath && glm::dot(orientOffset, orientOffset) >= kMinOffsetSquared) {
    offsetRotation_ = eng::EulerToQuat(orientOffset);
    // Makes the first update take the facing from the path, without comparing it to a rotation
    // written during an earlier firing.
    offsetWritten_ = false;
    // The handler holds a reference to the object of this firing, so it notices when that object
    // is gone, and a later change of targetTransform does not redirect it.
    const eng::Ref<eng::Object> moved(target);
    tween.OnUpdate(this, [this, moved] {
      eng::Object* o = moved.get();
      if (!o) return;
      eng::Transform& t = o->transform();
      const glm::quat now = t.rotation();
      // Take the path's facing, unless the path left the rotation as this handler wrote it.
      if (!offsetWritten_ || eng::Angle(now, writtenRotation_) > kSameRotationDegrees) pathRotation_ = now;
      // Multiplying on the right turns about the object's own axes. With a path yaw of 90 and an
      // offset of 10 it writes 100; if the next update still finds 100, pathRotation_ stays 90 and
      // 100 is written again, not 110.
      t.SetRotation(pathRotation_ * offsetRotation_);
      // Read back instead of keeping the product, so the next comparison is with what rotation()
      // itself returns.
      writtenRotation_ = t.rotation();
      offsetWritten_ = true;
    });
  }
}

void RouteAction::PerformResetAction() {
  SetUp();
  // The tween has to go first, or its next update would move the object away from the restored
  // pose.
  activeTween.Kill(false);
  activeTween.reset();
  if (eng::Object* o = targetTransform.get()) o->transform().SetPositionAndRotation(startPosition_, startRotation_);
}

// The index is not checked, so callers must keep it below the number of points.
glm::vec3 RouteAction::GetPoint(size_t index) const {
  const glm::vec3 p = routePoints[index].position;
  return useLocalSpace ? transform().TransformPoint(p) : p;
}

void RouteAction::OnDrawDebug(eng::DebugDraw& draw) {
  const size_t n = routePoints.size();
  if (n < 2) return;
  const int pieces = std::clamp(previewResolution, 10, 100);
  for (size_t i = 0; i + 1 < n; ++i) {
    const glm::vec3 p1 = GetPoint(i), p2 = GetPoint(i + 1);
    if (routeType != RouteType::CatmullRom) {
      draw.Line(p1, p2, routeColor);
      continue;
    }
    // The first and last segments lack an outer neighbour, so their own end point is used twice.
    const glm::vec3 p0 = i > 0 ? GetPoint(i - 1) : p1;
    const glm::vec3 p3 = i + 2 < n ? GetPoint(i + 2) : p2;
    glm::vec3 prev = p1;
    // Starts at 1 because prev already holds p1; the last step has t = 1 and so ends at p2. With
    // 50 pieces t advances by 0.02.
    for (int k = 1; k <= pieces; ++k) {
      const glm::vec3 next = CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(pieces));
      draw.Line(prev, next, routeColor);
      prev = next;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const eng::Color c = i == 0 ? eng::Color{0, 1, 0, 1} : i + 1 == n ? eng::Color{1, 0, 0, 1} : routeColor;
    draw.Sphere(GetPoint(i), 0.2f, c);
  }
}

}  // namespace TriggerSystem
