/*
 * Builds the built-in shapes in code, and checks and completes meshes that come from records. The
 * shape functions append vertices and triangles through Builder, and Make then calls MarkChanged
 * to compute the bounds. LoadAsset picks between the cached built-ins and a record file; for the
 * latter, OnValidate runs Prepare, which checks the arrays, splits corners for flat shading and
 * fills in missing normals. Validation messages reach LoadAsset through the shared pointer
 * g_collect, which is set only while its load runs.
 */
#include "engine/render/mesh.h"

#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/data/loader.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// Errors of mesh files loaded through Mesh::LoadAsset go to its caller; other loads (the generic
// record loader) log them.
std::vector<std::string>* g_collect = nullptr;

// Appends to the mesh it refers to. Vertex pushes a position, a normal and a uv together, which
// keeps the three arrays the same length, and returns the index that Tri and Quad take.
struct Builder {
  Mesh& m;
  int Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(t);
    return static_cast<int>(m.vertices.size()) - 1;
  }
  // A triangle given in any winding, turned so that its front faces `outward`.
  void Tri(int a, int b, int c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    // With a, b, c at (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); for an outward of
    // (0,0,-1) the dot product is -1, so the triangle is stored as a, c, b.
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
  }
  // A quad a b c d (in order around its edge).
  void Quad(int a, int b, int c, int d, glm::vec3 outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
};

void MakeBox(Mesh& m) {
  Builder b{m};
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Each face has four vertices of its own, 24 in all, because a corner shared by three faces
  // would need three normals.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.f, -1.f}) {
      glm::vec3 n = axes[axis] * sign;
      glm::vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      glm::vec3 c = n * 0.5f;
      int i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
      int i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
      int i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
      int i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
      b.Quad(i0, i1, i2, i3, n);
    }
  }
}

// A surface of revolution about y: rings from bottom to top, each (radius, y, normal y-part).
void MakeLathe(Mesh& m, const std::vector<glm::vec3>& rings, int segments) {
  // Needs at least two rings, as the texture coordinate divides by their number less one. The mesh
  // must still be empty, since the triangle indices below count from vertex 0.
  Builder b{m};
  // One column more than there are segments: the first and last lie at the same place but carry u
  // = 0 and u = 1, so the texture does not run backwards across the seam.
  int cols = segments + 1;
  for (size_t r = 0; r < rings.size(); ++r) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float radius = rings[r].x, y = rings[r].y, ny = rings[r].z;
      glm::vec3 dir(std::sin(a), 0, std::cos(a));
      // The sideways part of a unit normal whose y-part is ny. The max keeps a rounding error at
      // ny = ±1 from giving the root of a negative number.
      float nr = std::sqrt(std::max(0.f, 1 - ny * ny));
      b.Vertex(dir * radius + glm::vec3(0, y, 0), glm::normalize(dir * nr + glm::vec3(0, ny, 0)),
               {static_cast<float>(s) / static_cast<float>(segments),
                static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
    }
  }
  for (size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      int a = static_cast<int>(r) * cols + s, c = a + cols;
      glm::vec3 mid = (m.vertices[a] + m.vertices[a + 1] + m.vertices[c] + m.vertices[c + 1]) * 0.25f;
      glm::vec3 out = (m.normals[a] + m.normals[a + 1] + m.normals[c] + m.normals[c + 1]);
      // When the four normals cancel out, the quad's centre, seen from the origin, serves as the
      // outward direction.
      if (glm::dot(out, out) < 1e-8f) out = mid;
      // Skip the degenerate halves at the poles.
      bool bottomPole = rings[r].x < 1e-6f, topPole = rings[r + 1].x < 1e-6f;
      // At a bottom pole a and a + 1 coincide, and at a top pole c and c + 1 do, so one of the
      // quad's two triangles would have no area.
      if (!bottomPole) b.Tri(a, a + 1, c + 1, out);
      if (!topPole) b.Tri(a, c + 1, c, out);
    }
  }
}

void MakeSphere(Mesh& m, float radius, float yBottom, float yTop, int segments, int halfRings) {
  // Two hemispheres around centres at yBottom and yTop (equal for a sphere, apart for a capsule).
  std::vector<glm::vec3> rings;
  for (int i = 0; i <= halfRings; ++i) {
    // Runs from the south pole (-90°) to the equator; 6 half rings give steps of 15°. The sine
    // serves as both the height on the unit sphere and the normal's y-part.
    float t = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(halfRings);
    rings.push_back({radius * std::cos(t), yBottom + radius * std::sin(t), std::sin(t)});
  }
  // A sphere skips the second equator, which would repeat the ring just added: 7 + 6 = 13 rings
  // for 6 half rings. A capsule keeps both, and the band between them becomes its straight wall.
  for (int i = (yTop > yBottom ? 0 : 1); i <= halfRings; ++i) {
    float t = (kPi / 2) * static_cast<float>(i) / static_cast<float>(halfRings);
    rings.push_back({radius * std::cos(t), yTop + radius * std::sin(t), std::sin(t)});
  }
  MakeLathe(m, rings, segments);
}

void MakeCylinder(Mesh& m, int segments) {
  // Must come first, because MakeLathe numbers its triangles from vertex 0. The caps then add
  // vertices of their own, as their normals point along y and not outwards like those of the wall.
  MakeLathe(m, {{0.5f, -1, 0}, {0.5f, 1, 0}}, segments);
  Builder b{m};
  for (float sign : {1.f, -1.f}) {
    glm::vec3 n(0, sign, 0);
    int centre = b.Vertex({0, sign, 0}, n, {0.5f, 0.5f});
    int first = static_cast<int>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      b.Vertex({0.5f * std::sin(a), sign, 0.5f * std::cos(a)}, n,
               {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    // The rim has segments + 1 vertices, so first + s + 1 stays in range without wrapping round.
    for (int s = 0; s < segments; ++s) b.Tri(centre, first + s, first + s + 1, n);
  }
}

void MakePlane(Mesh& m) {
  Builder b{m};
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      b.Vertex({-5.f + static_cast<float>(x), 0, -5.f + static_cast<float>(z)}, {0, 1, 0},
               {static_cast<float>(x) / n, static_cast<float>(z) / n});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // A row holds n + 1 = 11 vertices, so the one behind a is a + 11: the first quad is 0, 1,
      // 12, 11.
      int a = z * (n + 1) + x;
      b.Quad(a, a + 1, a + n + 2, a + n + 1, {0, 1, 0});
    }
}

void MakeQuad(Mesh& m) {
  Builder b{m};
  // The quad faces -z; Tri turns both triangles to match this normal.
  glm::vec3 n(0, 0, -1);
  int i0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
  int i1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
  int i2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
  int i3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Quad(i0, i1, i2, i3, n);
}

bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The bounds and the version are not fields, since MarkChanged derives them. For a flat mesh the
// arrays hold the split corners once Prepare has run.
void Mesh::Reflect(TypeBuilder<Mesh>& t) {
  t.Menu("Rendering/Mesh").AssetName("Mesh");
  t.Field("vertices", &Mesh::vertices);
  t.Field("normals", &Mesh::normals);
  t.Field("uv", &Mesh::uv);
  t.Field("colors", &Mesh::colors);
  t.Field("triangles", &Mesh::triangles);
  t.Field("flat", &Mesh::flat);
}

bool Mesh::ParseBuiltinName(const std::string& name, BuiltinMesh& kind) {
  static const std::map<std::string, BuiltinMesh> names = {
      {"builtin:box", BuiltinMesh::Box},         {"builtin:sphere", BuiltinMesh::Sphere},
      {"builtin:capsule", BuiltinMesh::Capsule}, {"builtin:cylinder", BuiltinMesh::Cylinder},
      {"builtin:plane", BuiltinMesh::Plane},     {"builtin:quad", BuiltinMesh::Quad}};
  auto it = names.find(name);
  // An unknown name leaves `kind` as it was, so callers must test the result first.
  if (it == names.end()) return false;
  kind = it->second;
  return true;
}

std::shared_ptr<Mesh> Mesh::Make(BuiltinMesh kind) {
  auto m = std::make_shared<Mesh>();
  switch (kind) {
    case BuiltinMesh::Box:
      MakeBox(*m);
      break;
    case BuiltinMesh::Sphere:
      MakeSphere(*m, 0.5f, 0, 0, 16, 6);
      break;
    case BuiltinMesh::Capsule:
      MakeSphere(*m, 0.5f, -0.5f, 0.5f, 16, 5);
      break;
    case BuiltinMesh::Cylinder:
      MakeCylinder(*m, 16);
      break;
    case BuiltinMesh::Plane:
      MakePlane(*m);
      break;
    case BuiltinMesh::Quad:
      MakeQuad(*m);
      break;
  }
  // The shapes fill the arrays directly, so the bounds have to be computed here.
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Builtin(BuiltinMesh kind) {
  // One slot for each of the six kinds, indexed by the enum value; a new kind needs a larger
  // array. All callers get the same mesh, so a change to it shows everywhere it is used.
  static std::shared_ptr<Mesh> cache[6];
  auto& slot = cache[static_cast<int>(kind)];
  if (!slot) slot = Make(kind);
  return slot;
}

std::shared_ptr<Mesh> Mesh::LoadAsset(AssetDB& db, const std::string& path,
                                      std::vector<std::string>& errors) {
  BuiltinMesh kind;
  if (ParseBuiltinName(path, kind)) return Builtin(kind);
  // Any other name with this prefix is an error and is not tried as a file path.
  if (path.rfind("builtin:", 0) == 0) {
    errors.push_back(path + ": no such built-in mesh (box, sphere, capsule, cylinder, plane, quad)");
    return nullptr;
  }
  std::vector<std::string> found;
  // The previous collector is put back after the load, so that a load nested inside another does
  // not take over the outer one's messages.
  std::vector<std::string>* outer = g_collect;
  g_collect = &found;
  auto rec = LoadRecordFile(db, path, errors);
  g_collect = outer;
  for (auto& e : found) errors.push_back(path + ": " + e);
  auto mesh = std::dynamic_pointer_cast<Mesh>(rec);
  // Reported only when a record did load but is of another type; if nothing loaded, rec is null.
  if (rec && !mesh) errors.push_back(path + ": expected a record of type \"Mesh\"");
  return mesh;
}

void Mesh::OnValidate() {
  std::vector<std::string> errors;
  Prepare("", errors);
  if (g_collect)
    g_collect->insert(g_collect->end(), errors.begin(), errors.end());
  else
    for (auto& e : errors) Log::Error("Mesh \"" + name() + "\": " + e);
}

// Brings the arrays into a consistent state: optional ones are empty or as long as the vertices,
// and indices are in range. On failure it reports and leaves an empty mesh, so later code never
// meets a bad index.
void Mesh::Prepare(const std::string& where, std::vector<std::string>& errors) {
  std::string at = where.empty() ? std::string() : where + ": ";
  size_t n = vertices.size();
  bool bad = false;
  auto fail = [&](const std::string& msg) {
    errors.push_back(at + msg);
    bad = true;
  };
  for (size_t i = 0; i < n && !bad; ++i)
    if (!Finite(vertices[i])) fail("vertices/" + std::to_string(i) + ": not a finite position");
  if (!normals.empty() && normals.size() != n)
    fail("normals: " + std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices");
  if (!uv.empty() && uv.size() != n)
    fail("uv: " + std::to_string(uv.size()) + " entries for " + std::to_string(n) + " vertices");
  if (!colors.empty() && colors.size() != n)
    fail("colors: " + std::to_string(colors.size()) + " colours for " + std::to_string(n) + " vertices");
  if (triangles.size() % 3 != 0)
    fail("triangles: " + std::to_string(triangles.size()) + " indices is not a whole number of triangles");
  // Skipped once anything has failed, and stops at the first bad index, so a broken file does not
  // give thousands of messages.
  for (size_t i = 0; i < triangles.size() && !bad; ++i)
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= n)
      fail("triangles/" + std::to_string(i) + ": index " + std::to_string(triangles[i]) + " out of range (" +
           std::to_string(n) + " vertices)");
  if (bad) {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
  }
  if (flat && !triangles.empty()) {
    // Every triangle gets its own three corners, so each face shades as one flat plane.
    Mesh f;
    // Walks the indices, not the vertices: a quad of 4 vertices and 6 indices becomes 6 vertices
    // with indices 0 to 5. Running it again on that result changes nothing.
    for (size_t t = 0; t < triangles.size(); ++t) {
      size_t v = static_cast<size_t>(triangles[t]);
      f.vertices.push_back(vertices[v]);
      if (!uv.empty()) f.uv.push_back(uv[v]);
      if (!colors.empty()) f.colors.push_back(colors[v]);
      f.triangles.push_back(static_cast<int>(t));
    }
    vertices = std::move(f.vertices);
    uv = std::move(f.uv);
    colors = std::move(f.colors);
    triangles = std::move(f.triangles);
    // Supplied normals are dropped, as they belong to the old vertices; being empty, they are
    // computed anew below, one direction per face.
    normals.clear();
  }
  if (normals.empty() && !vertices.empty()) RecalculateNormals();
  MarkChanged();
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0));
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    size_t a = static_cast<size_t>(triangles[t]), b = static_cast<size_t>(triangles[t + 1]),
           c = static_cast<size_t>(triangles[t + 2]);
    // A negative index turns into a huge size_t and is caught here as well. This matters when the
    // method is called on arrays that Prepare has not checked.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);  // area-weighted
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    // Vertices that no triangle uses, or whose normals cancel out, get straight up instead of a
    // division by zero.
    n = len > 1e-12f && std::isfinite(len) ? n / len : glm::vec3(0, 1, 0);
  }
}

// Must be called after the vertices are edited, or the bounds stay those of the old shape. The
// version goes up even if the bounds come out the same, so a remembered number reveals any marked
// change.
void Mesh::MarkChanged() {
  if (vertices.empty()) {
    bounds_ = {};
  } else {
    glm::vec3 mn = vertices[0], mx = vertices[0];
    for (auto& v : vertices) {
      mn = glm::min(mn, v);
      mx = glm::max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
  }
  ++version_;
}

}  // namespace eng
