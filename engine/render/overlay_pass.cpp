// What is drawn over the finished 3D image: the debug drawing, then the widgets.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_draw.h"

namespace eng::render {

void DebugPass(Gpu& g, FrameView& frame, const DebugDraw& debug, const Camera& first) {
  // With nothing to draw, the final image, the GL state and the draw count stay untouched.
  if (debug.lines().empty() && debug.spheres().empty()) return;
  const glm::mat4 vp = first.ViewProjection(frame.aspect);
  if (!debug.spheres().empty()) {
    // Solid spheres, lit, hiding one another but not hidden by the scene: over it, on a depth
    // buffer of their own.
    Gpu::GpuMesh* sm = g.Upload(g.sphere);
    g.instances.clear();
    for (auto& s : debug.spheres()) {
      // The built-in sphere has diameter 1, so the scale is the diameter: radius 3 gives scale 6,
      // which reaches 3 units from the centre.
      glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.f), s.center), glm::vec3(s.radius * 2));
      g.instances.push_back({m, Finite(s.color), glm::vec4(0)});
    }
    g.UploadInstances();
    SetLighting(g, frame);
    g.lit.Set("uViewProj", vp);
    g.lit.Set("uLit", 1);
    g.lit.Set("uFaceted", 0);
    g.lit.Set("uReceive", 0);
    g.lit.Set("uDoubleSided", 0);
    g.lit.Set("uFog", glm::vec3(0));
    g.lit.Set("uCamPos", first.transform().position());
    Begin(g.finalFbo(), frame.size, {.depthTest = true, .depthWrite = true, .blend = true, .cullBack = true});
    glBindTexture(GL_TEXTURE_2D, g.whiteTexture);
    // glClear obeys the depth mask, so this follows the state set with depth writes on. Without it
    // the scene's depth values could hide the spheres.
    glClear(GL_DEPTH_BUFFER_BIT);
    g.BindInstances(*sm, 0);
    glDrawElementsInstanced(GL_TRIANGLES, sm->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(g.instances.size()));
    ++frame.stats->drawCalls;
  }
  // Lines over everything.
  Begin(g.finalFbo(), frame.size, {.blend = true});
  // The dynamic vertex list is shared scratch space, so it is emptied before the lines are filled
  // in.
  g.dyn.clear();
  for (auto& v : debug.lines()) g.dyn.push_back({v.position, Finite(v.color), {0, 0}});
  glUseProgram(g.color.id);
  g.color.Set("uViewProj", vp);
  g.color.Set("uRound", 0);
  g.DrawDynamic(GL_LINES);
  ++frame.stats->drawCalls;
}

// Walks the quads in runs: i marks the start of a run and j moves past its end. Textures A, A, B,
// A give three draws, not two, because merging the two A runs would change which widget covers
// which.
void WidgetPass(Gpu& g, FrameView& frame, const UiDrawList& list, const UiTextureStore* textures) {
  if (list.quads.empty()) return;
  // In draw-list order, one draw per run of quads on the same texture.
  Begin(g.finalFbo(), frame.size, {.blend = true});
  glUseProgram(g.ui.id);
  g.ui.Set("uScreen", glm::vec2(frame.size));
  g.ui.Set("uTex", 0);
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  const auto& quads = list.quads;
  for (size_t i = 0; i < quads.size();) {
    size_t j = i;
    g.uiVerts.clear();
    while (j < quads.size() && quads[j].texture == quads[i].texture) {
      const UiQuad& q = quads[j++];
      // j has already moved on, so a quad with a non-finite box is dropped without ending the run.
      if (!q.box.finite()) continue;
      glm::vec4 c = Finite(q.color);
      UiVertex v[4] = {{q.box.min, q.uvMin, c},
                       {{q.box.max.x, q.box.min.y}, {q.uvMax.x, q.uvMin.y}, c},
                       {q.box.max, q.uvMax, c},
                       {{q.box.min.x, q.box.max.y}, {q.uvMin.x, q.uvMax.y}, c}};
      // Corners go round the box from min, and the two triangles 0-1-2 and 0-2-3 share its
      // diagonal, so each quad becomes six vertices.
      for (int k : {0, 1, 2, 0, 2, 3}) g.uiVerts.push_back(v[k]);
    }
    // Happens when every box in the run was non-finite. i still has to move to j, or the loop
    // would never end.
    if (g.uiVerts.empty()) {
      i = j;
      continue;
    }
    bool alphaOnly = false;
    glBindTexture(GL_TEXTURE_2D, g.UiTextureOf(textures, quads[i].texture, alphaOnly));
    g.ui.Set("uAlphaOnly", alphaOnly ? 1 : 0);
    size_t bytes = g.uiVerts.size() * sizeof(UiVertex);
    if (bytes > g.uiCapacity) g.uiCapacity = std::max(bytes, g.uiCapacity * 2);
    // Asking for new storage before each run lets the driver keep the old contents for a draw that
    // still reads them, instead of waiting for it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), g.uiVerts.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.uiVerts.size()));
    ++frame.stats->drawCalls;
    i = j;
  }
}

}  // namespace eng::render
