// What the frame draws, and each camera's share of it: its clear, then its view of the items.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"

namespace eng::render {

void CollectScene(Gpu& g, FrameView& frame) {
  g.cameras.clear();
  for (Camera* c : LiveList<Camera>::All()) g.cameras.push_back(c);
  // By depth, equal depths in list order (an insertion sort: few cameras, and no allocation).
  for (size_t i = 1; i < g.cameras.size(); ++i)
    for (size_t j = i; j > 0 && g.cameras[j]->depth < g.cameras[j - 1]->depth; --j)
      std::swap(g.cameras[j], g.cameras[j - 1]);
  frame.sun = nullptr;
  for (Light* l : LiveList<Light>::All())
    if (!frame.sun || l->intensity > frame.sun->intensity) frame.sun = l;
  frame.env = Environment::Current();

  g.items.clear();
  for (MeshRenderer* r : LiveList<MeshRenderer>::All()) {
    Gpu::GpuMesh* gm = g.Upload(r->mesh());
    if (!gm) continue;
    MeshRenderer::DrawCache& dc = r->drawCache;
    const uint64_t stamp = r->transform().poseStamp();
    const std::shared_ptr<Mesh>& mesh = r->mesh();
    if (!dc.valid || dc.stamp != stamp || dc.meshVersion != mesh->version() || dc.mesh.owner_before(mesh) ||
        mesh.owner_before(dc.mesh)) {
      dc.model = r->transform().localToWorld();
      dc.finite = FiniteMatrix(dc.model);
      if (dc.finite) dc.bounds = mesh->bounds().Transformed(dc.model);
      dc.stamp = stamp;
      dc.mesh = mesh;
      dc.meshVersion = mesh->version();
      dc.valid = true;
    }
    if (!dc.finite) continue;
    const glm::mat4& model = dc.model;
    const Material* mat = r->sharedMaterials().empty() ? nullptr : r->sharedMaterials()[0].get();
    static const Material plain;
    if (!mat) mat = &plain;
    Gpu::Item it{};
    it.mesh = gm;
    it.texture = g.TextureOf(mat->GetTexture("_MainTex"));
    it.lit = mat->shader == ShadingModel::Lit;
    it.faceted = mat->GetFloat("_Faceted") > 0.5f;
    it.doubleSided = mat->doubleSided;
    it.receive = r->receiveShadows;
    it.casts = r->castShadows;
    it.transparent = mat->transparent();
    it.bounds = dc.bounds;
    Color e = mat->GetColor("_EmissionColor");
    it.inst = {model, Finite(mat->color()),
               glm::vec4(Finite(e)) * glm::vec4(1, 1, 1, 0) +
                   glm::vec4(0, 0, 0, std::clamp(mat->GetFloat("_Glossiness"), 0.f, 1.f))};
    g.items.push_back(it);
  }
  g.seen.assign(g.items.size(), 0);
}

void ClearPass(Gpu& g, const FrameView& frame) {
  Begin(g.sceneFbo(), frame.size, {.depthWrite = true});
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BackgroundPass(Gpu& g, FrameView& frame, const Camera& cam, const CameraView& view) {
  Begin(g.sceneFbo(), frame.size, {.depthWrite = true});
  if (cam.clear == CameraClear::SolidColor) {
    glm::vec4 c = Finite(cam.backgroundColor);
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  glClear(GL_DEPTH_BUFFER_BIT);
  if (cam.clear != CameraClear::Sky) return;
  SkyGradient(g, frame, view);
}

void SkyGradient(Gpu& g, FrameView& frame, const CameraView& view) {
  // The gradient behind everything: drawn over the whole target, leaving depth as cleared.
  Begin(g.sceneFbo(), frame.size, {});
  const EnvironmentSettings& env = frame.env;
  glUseProgram(g.sky.id);
  g.sky.Set("uInvViewProj", glm::inverse(view.viewProj));
  g.sky.Set("uCamPos", view.position);
  g.sky.Set("uTop", Linear(env.skyTop));
  g.sky.Set("uHorizon", Linear(env.skyHorizon));
  g.sky.Set("uBottom", Linear(env.skyBottom));
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frame.stats->drawCalls;
}

void ScenePass(Gpu& g, FrameView& frame, const CameraView& view) {
  Frustum fr(view.viewProj);
  g.opaque.clear();
  g.transparent.clear();
  for (size_t i = 0; i < g.items.size(); ++i) {
    Gpu::Item& it = g.items[i];
    if (!fr.Sees(it.bounds)) continue;
    g.seen[i] = 1;
    ++frame.stats->renderersDrawn;
    frame.stats->triangles += it.mesh->indexCount / 3;
    if (it.transparent) {
      it.sortDepth = glm::distance(it.bounds.center, view.position);
      g.transparent.push_back(&it);
    } else {
      g.opaque.push_back(&it);
    }
  }
  // Opaque items that draw alike sit together, each run one instanced draw. The keys are GL
  // names and places in the frame's item list, never heap addresses, so the order (and with it
  // which of two surfaces at one depth shows) is the same from run to run.
  auto key = [](const Gpu::Item* a) {
    return std::make_tuple(a->mesh->vao, a->texture, a->lit, a->faceted, a->doubleSided, a->receive, a);
  };
  std::sort(g.opaque.begin(), g.opaque.end(),
            [&](const Gpu::Item* a, const Gpu::Item* b) { return key(a) < key(b); });
  std::sort(g.transparent.begin(), g.transparent.end(), [](const Gpu::Item* a, const Gpu::Item* b) {
    return a->sortDepth != b->sortDepth ? a->sortDepth > b->sortDepth : a < b;
  });
  g.instances.clear();
  for (auto* it : g.opaque) g.instances.push_back(it->inst);
  for (auto* it : g.transparent) g.instances.push_back(it->inst);
  g.UploadInstances();

  SetLighting(g, frame);
  g.lit.Set("uViewProj", view.viewProj);
  g.lit.Set("uCamPos", view.position);
  // Culling follows each item's material, so it is set per draw.
  auto drawList = [&](std::vector<Gpu::Item*>& list, size_t firstInstance, bool batch) {
    for (size_t i = 0; i < list.size();) {
      size_t j = i + 1;
      if (batch)
        while (j < list.size() && key(list[j]) == key(list[i])) ++j;
      const Gpu::Item& it = *list[i];
      if (it.doubleSided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      glBindTexture(GL_TEXTURE_2D, it.texture);
      g.lit.Set("uLit", it.lit ? 1 : 0);
      g.lit.Set("uFaceted", it.faceted ? 1 : 0);
      g.lit.Set("uReceive", it.receive ? 1 : 0);
      g.lit.Set("uDoubleSided", it.doubleSided ? 1 : 0);
      g.BindInstances(*it.mesh, firstInstance + i);
      glDrawElementsInstanced(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(j - i));
      ++frame.stats->drawCalls;
      i = j;
    }
  };
  Begin(g.sceneFbo(), frame.size, {.depthTest = true, .depthWrite = true});
  drawList(g.opaque, 0, true);
  if (g.transparent.empty()) return;
  // Back to front over the opaque image, tested against its depth but leaving it as it is.
  Begin(g.sceneFbo(), frame.size, {.depthTest = true, .blend = true});
  drawList(g.transparent, g.opaque.size(), false);
}

void WarmUp(Gpu& g) {
  if (!g.EnsureTargets(1, 1)) return;
  Gpu::GpuMesh* box = g.Upload(Mesh::Builtin(BuiltinMesh::Box));
  if (!box) return;
  RenderStats stats;
  FrameView frame;
  frame.stats = &stats;
  CameraView view;
  view.position = {0, 0, -3};
  view.viewProj = glm::perspective(1.f, 1.f, 0.1f, 10.f) *
                  glm::lookAt(view.position, glm::vec3(0), glm::vec3(0, 1, 0));
  // Enough items, of every kind a material makes, for the sorts to take the paths a level's
  // hundreds of items take (a handful is sorted by another routine), and see-through ones at
  // different depths.
  const Bounds boxBounds = Mesh::Builtin(BuiltinMesh::Box)->bounds();
  for (int i = 0; i < 48; ++i) {
    Gpu::Item it{};
    it.mesh = box;
    it.texture = g.whiteTexture;
    it.lit = i % 2 == 0;
    it.faceted = i / 2 % 2 == 1;
    it.doubleSided = i / 4 % 2 == 1;
    it.receive = i / 8 % 2 == 0;
    it.casts = true;
    it.transparent = i % 3 == 2;
    const glm::vec3 at(float(i % 7) * 0.2f - 0.6f, float(i % 5) * 0.2f - 0.4f, float(i % 11) * 0.1f - 0.5f);
    it.bounds = boxBounds;
    it.bounds.center += at;
    it.inst = {glm::translate(glm::mat4(1.f), at), glm::vec4(1), glm::vec4(0)};
    g.items.push_back(it);
  }
  g.seen.assign(g.items.size(), 0);
  if (g.shadowSize > 0) {
    frame.lightViewProj = view.viewProj;
    DrawCasters(g, frame);
  }
  SkyGradient(g, frame, view);
  ScenePass(g, frame, view);
  g.items.clear();
  g.seen.clear();
  g.opaque.clear();
  g.transparent.clear();
  g.casters.clear();
  g.instances.clear();
}

}  // namespace eng::render
