#pragma once
// A ribbon left behind a moving object: the object's positions of the last `time` seconds
// (scaled time), drawn as a strip that faces the camera, from startWidth/startColor at the
// object to endWidth/endColor at the oldest point. Points are recorded after every frame when
// the object has moved at least minVertexDistance from the last recorded point, also without a
// renderer; an object standing still leaves no trail.
//
// Scene entry: {"type": "TrailRenderer", "time": 0.5, "minVertexDistance": 0.1, "startWidth": 0.2,
//               "endWidth": 0, "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0], "emitting": true}
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/live_list.h"

namespace eng {

class TrailRenderer : public Component {
 public:
  struct Point {
    glm::vec3 position{0};
    double time = 0;  // scaled time it was recorded at
  };
  static void Reflect(TypeBuilder<TrailRenderer>& t);

  // Forgets every point (the trail starts again from where the object is).
  void Clear() {
    points_.clear();
    hasLast_ = false;
  }
  int positionCount() const { return static_cast<int>(points_.size()); }
  const std::vector<Point>& points() const { return points_; }  // oldest first
  // 0 at the object, 1 at the end of the trail's lifetime.
  float AgeFraction(const Point& p, double now) const;

  float time = 0.5f;
  float minVertexDistance = 0.1f;
  float startWidth = 0.2f;
  float endWidth = 0;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  bool emitting = true;

  void OnEnable() override { LiveList<TrailRenderer>::Add(this); }
  void OnDisable() override { LiveList<TrailRenderer>::Remove(this); }
  void OnAfterFrame() override;
  ~TrailRenderer() override { LiveList<TrailRenderer>::Remove(this); }

 private:
  friend class LiveList<TrailRenderer>;
  std::vector<Point> points_;
  glm::vec3 last_{0};  // where the newest point was recorded (it may have aged out since)
  bool hasLast_ = false;
  int liveIndex_ = -1;
};

}  // namespace eng
