// The shadow map: depth from the brightest light, over the part of the world ahead of the first
// camera, drawn by the opaque items that cast shadows.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"

namespace eng::render {

namespace {

// A view matrix looking along `forward` from `eye` (left-handed world, right-handed view space,
// as Camera::ViewMatrix).
glm::mat4 LookAlong(glm::vec3 eye, glm::vec3 forward) {
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 upHint = std::fabs(f.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::vec3 r = glm::normalize(glm::cross(upHint, f));  // left-handed: right = up x forward
  glm::vec3 u = glm::cross(f, r);
  glm::mat4 v(1.f);
  v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
  v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
  v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
  v[3][0] = -glm::dot(r, eye);
  v[3][1] = -glm::dot(u, eye);
  v[3][2] = glm::dot(f, eye);
  return v;
}

}  // namespace

void ShadowPass(Gpu& g, FrameView& frame) {
  frame.lightViewProj = glm::mat4(1.f);
  frame.shadowStrength = 0;
  const Light* sun = frame.sun;
  const Camera* first = g.cameras.empty() ? nullptr : g.cameras.front();
  if (!sun || !sun->shadows || g.shadowSize <= 0 || !first) return;
  glm::vec3 dir = sun->direction();
  float reach = std::isfinite(sun->shadowDistance) ? std::clamp(sun->shadowDistance, 5.f, 500.f) : 40.f;
  glm::vec3 camPos = first->transform().position(), camFwd = first->transform().forward();
  // Centred on the view ray some way ahead, so the map covers what the camera sees most of.
  glm::vec3 focus = camPos + camFwd * (reach * 0.4f);
  float radius = reach * 0.6f;
  glm::mat4 view = LookAlong(focus - dir * radius * 2.f, dir);
  // Snap the light's view to whole shadow-map texels so shadows do not crawl as the camera moves.
  float texel = 2 * radius / static_cast<float>(g.shadowSize);
  glm::vec4 o = view * glm::vec4(0, 0, 0, 1);
  view = glm::translate(glm::mat4(1.f), glm::vec3(std::round(o.x / texel) * texel - o.x,
                                                  std::round(o.y / texel) * texel - o.y, 0)) *
         view;
  frame.lightViewProj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.f) * view;
  frame.shadowStrength =
      std::isfinite(sun->shadowStrength) ? std::clamp(sun->shadowStrength, 0.f, 1.f) : 0.6f;

  DrawCasters(g, frame);
}

void DrawCasters(Gpu& g, FrameView& frame) {
  Frustum lf(frame.lightViewProj);
  g.casters.clear();
  for (auto& it : g.items)
    if (it.casts && !it.transparent && lf.Sees(it.bounds)) g.casters.push_back(&it);
  std::sort(g.casters.begin(), g.casters.end(),
            [](const Gpu::Item* a, const Gpu::Item* b) {
              return a->mesh->vao != b->mesh->vao ? a->mesh->vao < b->mesh->vao : a < b;
            });
  g.instances.clear();
  for (auto* it : g.casters) g.instances.push_back(it->inst);
  g.UploadInstances();
  // Every face casts, whichever way it turns to the light (a one-sided plane too).
  Begin(g.shadowFbo, {g.shadowSize, g.shadowSize},
        {.depthTest = true, .depthWrite = true, .depthBias = true});
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(g.depth.id);
  g.depth.Set("uViewProj", frame.lightViewProj);
  for (size_t i = 0; i < g.casters.size();) {
    size_t j = i;
    while (j < g.casters.size() && g.casters[j]->mesh == g.casters[i]->mesh) ++j;
    g.BindInstances(*g.casters[i]->mesh, i);
    glDrawElementsInstanced(GL_TRIANGLES, g.casters[i]->mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(j - i));
    ++frame.stats->drawCalls;
    i = j;
  }
}

}  // namespace eng::render
