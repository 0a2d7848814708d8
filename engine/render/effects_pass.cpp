// Particles and trails in one camera's view: quads facing the camera, blended over the scene and
// hidden behind what is nearer, without writing depth (they do not hide one another).
#include <algorithm>
#include <cmath>

#include "engine/render/particle_system.h"
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace eng::render {

namespace {

// Corners must come in order around the edge: the two triangles 0 1 2 and 0 2 3 share the diagonal
// from q[0] to q[2].
void PushQuad(std::vector<ColorVertex>& out, const ColorVertex (&q)[4]) {
  for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(q[k]);
}

// Spans each quad along the camera's right and up axes from the particle's centre. SizeOf is the
// full width, so size 2 gives s = 1 and corners one unit out on each axis.
void CollectParticles(std::vector<ColorVertex>& out, const CameraView& view) {
  for (ParticleSystem* ps : LiveList<ParticleSystem>::All()) {
    for (const Particle& p : ps->particles()) {
      float s = ps->SizeOf(p) * 0.5f;
      glm::vec4 c = Finite(ps->ColorOf(p));
      glm::vec3 r = view.right * s, u = view.up * s;
      PushQuad(out, {{p.position - r - u, c, {0, 0}},
                     {p.position + r - u, c, {1, 0}},
                     {p.position + r + u, c, {1, 1}},
                     {p.position - r + u, c, {0, 1}}});
    }
  }
}

void CollectTrails(std::vector<ColorVertex>& out, const CameraView& view, double now) {
  for (TrailRenderer* tr : LiveList<TrailRenderer>::All()) {
    const auto& pts = tr->points();
    if (pts.empty()) continue;
    // The head follows the object between recorded points.
    glm::vec3 head = tr->transform().position();
    // The head counts as one more point of age fraction 0: 3 recorded points give n = 4 and 3
    // segments, the last one ending at the object.
    size_t n = pts.size() + 1;
    auto pointAt = [&](size_t i) { return i < pts.size() ? pts[i].position : head; };
    auto fracAt = [&](size_t i) { return i < pts.size() ? tr->AgeFraction(pts[i], now) : 0.f; };
    for (size_t i = 0; i + 1 < n; ++i) {
      glm::vec3 a = pointAt(i), b = pointAt(i + 1);
      glm::vec3 along = b - a;
      // Perpendicular to both the segment and the line to the camera, which turns the strip's flat
      // side to the viewer.
      glm::vec3 side = glm::cross(along, view.position - (a + b) * 0.5f);
      float len = glm::length(side);
      // A segment of no length, or one pointing straight at the camera, has no side direction. The
      // negated test also catches NaN, so the division below is sound.
      if (!(len > 1e-6f) || !std::isfinite(len)) continue;
      side /= len;
      // Gives half the width, as it is applied to both sides: from 0.4 to 0 at f = 0.5, w is 0.2
      // and the result 0.1.
      auto width = [&](float f) {
        float w = tr->startWidth + (tr->endWidth - tr->startWidth) * f;
        return std::isfinite(w) ? std::max(w, 0.f) * 0.5f : 0.f;
      };
      auto colour = [&](float f) {
        Color s = tr->startColor, e = tr->endColor;
        return Finite(
            {s.r + (e.r - s.r) * f, s.g + (e.g - s.g) * f, s.b + (e.b - s.b) * f, s.a + (e.a - s.a) * f});
      };
      float fa = fracAt(i), fb = fracAt(i + 1);
      PushQuad(out, {{a - side * width(fa), colour(fa), {0, 0}},
                     {a + side * width(fa), colour(fa), {0, 1}},
                     {b + side * width(fb), colour(fb), {1, 1}},
                     {b - side * width(fb), colour(fb), {1, 0}}});
    }
  }
}

}  // namespace

void EffectsPass(Gpu& g, FrameView& frame, const CameraView& view) {
  Begin(g.sceneFbo(), frame.size, {.depthTest = true, .blend = true});
  glUseProgram(g.color.id);
  g.color.Set("uViewProj", view.viewProj);
  // Particles are soft round sprites; trails fill their quads.
  g.dyn.clear();
  CollectParticles(g.dyn, view);
  g.color.Set("uRound", 1);
  if (!g.dyn.empty()) {
    g.DrawDynamic(GL_TRIANGLES);
    ++frame.stats->drawCalls;
  }
  // Both batches share g.dyn. Without this clear the particles would be drawn again, as trails.
  g.dyn.clear();
  CollectTrails(g.dyn, view, frame.time);
  g.color.Set("uRound", 0);
  if (!g.dyn.empty()) {
    g.DrawDynamic(GL_TRIANGLES);
    ++frame.stats->drawCalls;
  }
}

}  // namespace eng::render
