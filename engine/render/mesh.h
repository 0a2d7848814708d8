#pragma once
// Triangle meshes: the built-in shapes and meshes from data files.
//
// A mesh file is a record:
//   {"type": "Mesh",
//    "vertices": [[x, y, z], ...],            // required
//    "normals": [[x, y, z], ...],             // optional: one per vertex; computed when absent
//    "uv": [[u, v], ...],                     // optional: one per vertex
//    "colors": [[r, g, b, a] or "#RRGGBB", ...],  // optional: one per vertex, multiplies the material
//    "triangles": [i0, i1, i2, ...],          // required: three vertex indices per triangle
//    "flat": false}                           // true: faceted look (every triangle gets its own normal)
// Triangles wind clockwise seen from their front, so cross(b - a, c - a) points out of the front.
// A bad mesh file is an error naming the file and field; it then loads as an empty mesh.
//
// Fields naming a mesh take an asset path, or one of the built-in shapes "builtin:box",
// "builtin:sphere", "builtin:capsule", "builtin:cylinder", "builtin:plane", "builtin:quad":
//   box       1 x 1 x 1, centred             sphere   diameter 1, centred
//   capsule   height 2, radius 0.5, along y  cylinder height 2, radius 0.5, along y
//   plane     10 x 10 on x-z, facing +y      quad     1 x 1 on x-y, facing -z (towards a camera
//                                                      that looks along +z)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/render/bounds.h"

namespace eng {

enum class BuiltinMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh : public Record {
 public:
  static void Reflect(TypeBuilder<Mesh>& t);
  // Asset loading: built-in names give the shared built-in mesh; other paths load a mesh file.
  static std::shared_ptr<Mesh> LoadAsset(AssetDB& db, const std::string& path,
                                         std::vector<std::string>& errors);

  // The shared instance of a built-in shape. Do not change it; Clone() it first.
  static std::shared_ptr<Mesh> Builtin(BuiltinMesh kind);
  // A built-in name ("builtin:box") to its shape; false for other names.
  static bool ParseBuiltinName(const std::string& name, BuiltinMesh& kind);
  static std::shared_ptr<Mesh> Make(BuiltinMesh kind);

  std::shared_ptr<Mesh> Clone() const { return std::make_shared<Mesh>(*this); }
  // Runs Prepare on a freshly loaded mesh file.
  void OnValidate() override;

  // Checks sizes and indices; problems are reported as "where: message". A bad mesh is emptied.
  // Fills normals when they are missing, and makes the faceted copy when `flat` is set.
  void Prepare(const std::string& where, std::vector<std::string>& errors);
  // Call after changing the arrays at run time: recomputes the bounds and moves the version on,
  // so the renderer uploads the mesh again.
  void MarkChanged();
  void RecalculateNormals();

  const Bounds& bounds() const { return bounds_; }  // in the mesh's own space
  uint64_t version() const { return version_; }
  size_t triangleCount() const { return triangles.size() / 3; }

  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
  bool flat = false;

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace eng
