#pragma once
// Debug drawing: lines, wire spheres, solid spheres and wire boxes in world space, shown over the
// scene while the debug overlay is on (F1 in the window toggles it). This is where components
// draw their design aids (ranges, paths, links between objects).
//
// Two ways in:
//   - a component implements DebugDrawable; while the overlay is on, the renderer calls
//     OnDrawDebug on every enabled one on an active object, once per frame;
//   - code calls DebugDraw::Active() and, when it is not null, draws into it; what is drawn
//     lasts one frame.
// OnDrawDebug must only draw: it may not create, destroy, enable or disable anything.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/value.h"

namespace eng {

class Engine;

class DebugDraw {
 public:
  struct Vertex {
    glm::vec3 position;
    Color color;
  };
  struct SolidSphere {
    glm::vec3 center;
    float radius;
    Color color;
  };

  // The current engine's debug drawing while the overlay is on, else null.
  static DebugDraw* Active();

  // The colour used by the calls that take none.
  Color color{1, 1, 1, 1};
  void SetColor(Color c) { color = c; }

  void Line(glm::vec3 a, glm::vec3 b) { Line(a, b, color); }
  void Line(glm::vec3 a, glm::vec3 b, Color c);
  void Ray(glm::vec3 from, glm::vec3 direction) { Line(from, from + direction, color); }
  // Three circles (one per axis plane) of `segments` pieces each.
  void WireSphere(glm::vec3 center, float radius) { WireSphere(center, radius, color); }
  void WireSphere(glm::vec3 center, float radius, Color c, int segments = 24);
  void Sphere(glm::vec3 center, float radius) { Sphere(center, radius, color); }
  void Sphere(glm::vec3 center, float radius, Color c);
  void WireBox(glm::vec3 center, glm::vec3 size) { WireBox(center, size, color); }
  void WireBox(glm::vec3 center, glm::vec3 size, Color c);

  // What has been drawn this frame: line end points in pairs, and solid spheres.
  const std::vector<Vertex>& lines() const { return lines_; }
  const std::vector<SolidSphere>& spheres() const { return spheres_; }
  void Clear();

 private:
  std::vector<Vertex> lines_;
  std::vector<SolidSphere> spheres_;
};

class DebugDrawable {
 public:
  virtual ~DebugDrawable() = default;
  virtual void OnDrawDebug(DebugDraw& draw) = 0;
};

// Calls OnDrawDebug of every enabled DebugDrawable component on an active object of the engine.
void CollectDebugDrawing(Engine& engine, DebugDraw& draw);

}  // namespace eng
