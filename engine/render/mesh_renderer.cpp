/*
 * Keeps a renderer's mesh and material slots and answers for its world bounds. Shared materials go
 * into the slots as they are; asking for instances clones what this renderer does not own yet and
 * stores the copy back in the slot, so later drawing and the colour listing see it.
 */
#include "engine/render/mesh_renderer.h"

namespace eng {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Menu("Rendering/Mesh Renderer");
  t.Field("mesh", &MeshRenderer::mesh_);
  t.Field("materials", &MeshRenderer::materials_);
  t.Field("castShadows", &MeshRenderer::castShadows);
  t.Field("receiveShadows", &MeshRenderer::receiveShadows);
  t.Getter("materialColors", [](const MeshRenderer& r) { return r.MaterialColors(); });
}

std::vector<MaterialProperties> MeshRenderer::MaterialColors() const {
  std::vector<MaterialProperties> out(materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i])
      for (const MaterialProperty& p : materials_[i]->properties())
        if (p.kind == MaterialPropertyKind::Color) out[i].list.push_back(p);
  return out;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_[0] = std::move(m);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
  for (auto& m : materials_) {
    // The owner mark makes this repeatable: a second call finds its own handle and keeps the same
    // copy, so earlier edits survive.
    if (!m || m->instanceOwner() == handleId()) continue;
    auto copy = m->Clone();
    copy->SetInstanceOwner(handleId());
    m = std::move(copy);
  }
  return materials_;
}

std::shared_ptr<Material> MeshRenderer::material() {
  // Slot 0 must exist and be filled here, or the index below would have nothing to return.
  if (materials_.empty() || !materials_[0]) SetSharedMaterial(std::make_shared<Material>());
  return materials()[0];
}

Bounds MeshRenderer::bounds() const {
  glm::mat4 m = transform().localToWorld();
  if (!mesh_) return {glm::vec3(m[3]), glm::vec3(0)};
  return mesh_->bounds().Transformed(m);
}

}  // namespace eng
