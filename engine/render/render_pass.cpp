/*
 * Holds what the passes share: the GL state they start from, a camera's matrices and axes, the lit
 * program's lighting, colour conversion and box culling. Begin sets its state outright, without
 * reading what is current. ViewOf and the colour helpers stop NaN and infinity before they reach a
 * shader, and a Frustum made from a finite view-projection then tells which boxes may be visible.
 */
#include "engine/render/render_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/light.h"

namespace eng::render {

void Begin(GLuint target, glm::ivec2 viewport, const PassState& state) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, viewport.x, viewport.y);
  // glClear obeys the scissor box and the write masks, so leftovers from an earlier pass could
  // clip a clear as well as a draw.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  set(GL_DEPTH_TEST, state.depthTest);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
  set(GL_BLEND, state.blend);
  // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
  // 0.5 = 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  set(GL_CULL_FACE, state.cullBack);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  set(GL_POLYGON_OFFSET_FILL, state.depthBias);
  glPolygonOffset(1.5f, 2.f);
  glActiveTexture(GL_TEXTURE0);
}

bool ViewOf(const Camera& camera, float aspect, CameraView& view) {
  view.viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
  // On false only viewProj has been written, so the caller must skip this camera rather than use
  // the view.
  if (!FiniteMatrix(view.viewProj)) return false;
  const Transform& t = camera.transform();
  view.position = t.position();
  view.right = t.right();
  view.up = t.up();
  return true;
}

void SetLighting(Gpu& g, const FrameView& frame) {
  const Light* sun = frame.sun;
  const EnvironmentSettings& env = frame.env;
  glUseProgram(g.lit.id);
  g.lit.Set("uLightViewProj", frame.lightViewProj);
  glm::vec3 lightDir = sun ? sun->direction() : glm::normalize(glm::vec3(0.3f, -1, 0.5f));
  // No light at all gives a white light of intensity 1; a light whose intensity is negative or not
  // finite gives 0, which is darkness.
  float intensity = sun && std::isfinite(sun->intensity) ? std::max(sun->intensity, 0.f) : (sun ? 0.f : 1.f);
  g.lit.Set("uLightDir", lightDir);
  g.lit.Set("uLightColor", (sun ? Linear(sun->color) : glm::vec3(1)) * intensity);
  float amb = std::isfinite(env.ambientIntensity) ? std::max(env.ambientIntensity, 0.f) : 1.f;
  g.lit.Set("uAmbSky", Linear(env.ambientSky) * amb);
  g.lit.Set("uAmbGround", Linear(env.ambientGround) * amb);
  g.lit.Set("uFogColor", Linear(env.fogColor));
  g.lit.Set("uFog", glm::vec3(std::isfinite(env.fogStart) ? env.fogStart : 0.f,
                              std::isfinite(env.fogEnd) ? env.fogEnd : 0.f, env.fog ? 1.f : 0.f));
  g.lit.Set("uShadow2",
            glm::vec2(frame.shadowStrength, g.shadowSize > 0 ? 1.f / static_cast<float>(g.shadowSize) : 0.f));
  g.lit.Set("uTex", 0);
  g.lit.Set("uShadow", 1);
  // The shadow map goes on unit 1 to match uShadow; unit 0 is made active again because later
  // texture binds expect it.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadowTex);
  glActiveTexture(GL_TEXTURE0);
}

glm::vec3 Linear(const Color& c) {
  // The clamp comes before the power, since a negative base with a fractional exponent is NaN. 0.5
  // becomes about 0.218.
  auto f = [](float v) { return std::isfinite(v) ? std::pow(std::fmax(v, 0.f), 2.2f) : 0.f; };
  return {f(c.r), f(c.g), f(c.b)};
}

glm::vec4 Finite(const Color& c) {
  auto f = [](float v) { return std::isfinite(v) ? v : 0.f; };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

bool FiniteMatrix(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// glm stores columns, so the transpose makes t[i] row i. Clip space keeps -w <= x <= w, which
// gives row 3 + row 0 and row 3 - row 0 for x, and likewise for y and z.
Frustum::Frustum(const glm::mat4& m) {
  glm::mat4 t = glm::transpose(m);
  planes[0] = t[3] + t[0];
  planes[1] = t[3] - t[0];
  planes[2] = t[3] + t[1];
  planes[3] = t[3] - t[1];
  planes[4] = t[3] + t[2];
  planes[5] = t[3] - t[2];
}

// r is the box's reach along the plane normal. With n = (1, 0, 0), w = 1, centre x = -3 and extent
// 1, the sum is -3 + 1 + 1 = -1: outside. The planes need no normalising, as only the sign counts.
// A box near a corner can pass while out of view, but no visible box is dropped.
bool Frustum::Sees(const Bounds& b) const {
  for (const auto& p : planes) {
    glm::vec3 n(p);
    float r = glm::dot(glm::abs(n), b.extents);
    if (glm::dot(n, b.center) + p.w + r < 0) return false;
  }
  return true;
}

}  // namespace eng::render
