#pragma once
// Draws a mesh with materials at its object's transform.
//
// Scene entry:
//   {"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/ground.json"],
//    "castShadows": true, "receiveShadows": true}
// Material slots: the mesh is drawn once with slot 0; further slots are kept (game code may swap
// them in) but not drawn. An empty list, or an empty slot 0, draws with a plain white material.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/bounds.h"
#include "engine/render/live_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

class MeshRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& t);

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  // The materials as they are drawn, without copying: the shared records named in the file, or
  // whatever was put into the slots since.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
  }
  // Slot 0 (null when there is none). Setting it makes slot 0 exist.
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);

  // This renderer's own material instances: each slot that does not yet hold an instance made
  // for this renderer is replaced by a copy first, so changes affect this renderer only. Empty
  // slots stay empty.
  std::vector<std::shared_ptr<Material>> materials();
  std::shared_ptr<Material> material();  // slot 0's instance (made when missing)
  // Puts materials into the slots as they are (instances of this renderer stay its own).
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }

  // The colour properties of each slot as drawn (a renderer's own instances included, so a
  // colour tweened by game code shows); an empty slot has none. Shown by the inspector as the
  // read-only "materialColors": one {"_Color": [r, g, b, a], ...} per slot.
  std::vector<MaterialProperties> MaterialColors() const;

  // The mesh's bounds carried into world space (a box of no size at the object when there is
  // no mesh).
  Bounds bounds() const;

  bool castShadows = true;
  bool receiveShadows = true;

  // What the renderer drew with last: the world matrix and bounds, kept while the transform's
  // pose stamp, the mesh and its version stay as they were (most renderers never move, and a
  // matrix walk up the parents for each of them every frame costs a fifth of a frame).
  struct DrawCache {
    bool valid = false;
    bool finite = false;
    uint64_t stamp = 0;
    std::weak_ptr<Mesh> mesh;  // kept weak: compared by owner, so a new mesh at an old address differs
    uint64_t meshVersion = 0;
    glm::mat4 model{1.f};
    Bounds bounds;
  };
  DrawCache drawCache;

  void OnEnable() override { LiveList<MeshRenderer>::Add(this); }
  void OnDisable() override { LiveList<MeshRenderer>::Remove(this); }
  ~MeshRenderer() override { LiveList<MeshRenderer>::Remove(this); }

 private:
  friend class LiveList<MeshRenderer>;
  std::shared_ptr<Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  int liveIndex_ = -1;
};

}  // namespace eng
