// Meshes, materials and renderer material slots (no GPU needed).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/data/inspect.h"
#include "engine/data/loader.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// One expected size per builtin name. A zero on an axis also tells the test that the shape is flat
// and needs another way to find its outer side.
struct BuiltinCase {
  const char* name;
  glm::vec3 size;  // of the bounds
};

// Capsule and cylinder are 2 high, the plane lies in x and z, and the quad stands in x and y.
const BuiltinCase kBuiltins[] = {
    {"builtin:box", {1, 1, 1}},      {"builtin:sphere", {1, 1, 1}},  {"builtin:capsule", {1, 2, 1}},
    {"builtin:cylinder", {1, 2, 1}}, {"builtin:plane", {10, 0, 10}}, {"builtin:quad", {1, 1, 0}},
};

TEST(BuiltinMeshes, HaveTheirSizesAndEveryTriangleFacesOutwards) {
  for (const auto& c : kBuiltins) {
    BuiltinMesh kind;
    ASSERT_TRUE(Mesh::ParseBuiltinName(c.name, kind)) << c.name;
    auto m = Mesh::Builtin(kind);
    ASSERT_FALSE(m->triangles.empty()) << c.name;
    EXPECT_EQ(m->triangles.size() % 3, 0u);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(m->bounds().size()[k], c.size[k], 1e-4f) << c.name << " axis " << k;
    // More than a check of its own: the facing test below takes the direction from the origin as
    // outwards, which only works for shapes centred there.
    EXPECT_NEAR(glm::length(m->bounds().center), 0, 1e-4f) << c.name;
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    ASSERT_EQ(m->uv.size(), m->vertices.size());
    // The centre of a triangle in a flat shape lies in the shape's own plane, so its dot product
    // with the face normal would be zero. These shapes get a fixed front instead: up for the
    // plane, -z for the quad.
    glm::vec3 flatFront = std::string(c.name) == "builtin:plane" ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1);
    bool flatShape = c.size.x == 0 || c.size.y == 0 || c.size.z == 0;
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      glm::vec3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]],
                d = m->vertices[m->triangles[t + 2]];
      // The length is twice the triangle's area, so zero means that corners coincide or lie on one
      // line.
      glm::vec3 n = glm::cross(b - a, d - a);
      ASSERT_GT(glm::length(n), 0) << c.name << " triangle " << t / 3 << " is degenerate";
      // Clockwise seen from the front: the cross product points out of the shape.
      glm::vec3 out = flatShape ? flatFront : (a + b + d) / 3.f;
      EXPECT_GT(glm::dot(n, out), 0) << c.name << " triangle " << t / 3;
      // Vertex normals agree with the face they belong to.
      EXPECT_GT(glm::dot(m->normals[m->triangles[t]], n), 0) << c.name << " triangle " << t / 3;
    }
    for (auto& n : m->normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f) << c.name;
  }
  BuiltinMesh kind;
  // An unknown name is refused even with the right prefix, and a known shape is refused without
  // it.
  EXPECT_FALSE(Mesh::ParseBuiltinName("builtin:teapot", kind));
  EXPECT_FALSE(Mesh::ParseBuiltinName("box", kind));
}

class RenderDataTest : public testing_support::EngineTest {};

TEST_F(RenderDataTest, MeshFileLoadsWithComputedNormalsAndFacetedCopy) {
  // Four corners shared by two triangles, with no normals given. The colours mix hex strings and
  // number arrays to cover both forms.
  WriteAsset("meshes/ramp.json", R"({"type": "Mesh",
    "vertices": [[0, 0, 0], [0, 1, 1], [1, 1, 1], [1, 0, 0]],
    "colors": ["#FF0000", "#00FF00", "#0000FF", [1, 1, 1]],
    "triangles": [0, 1, 2, 0, 2, 3], "flat": true})");
  auto m = engine->assets().Load<Mesh>("meshes/ramp.json");
  ASSERT_TRUE(m);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  // 2 triangles * 3 corners = 6, up from 4 vertices in the file; the colours have to be copied
  // along with the corners.
  EXPECT_EQ(m->vertices.size(), 6u);  // faceted: three corners per triangle
  EXPECT_EQ(m->colors.size(), 6u);
  // From the first triangle: (0, 1, 1) x (1, 1, 1) = (0, 1, -1). Both triangles lie in that plane,
  // so all six normals agree.
  glm::vec3 up = glm::normalize(glm::vec3(0, 1, -1));
  for (auto& n : m->normals) EXPECT_NEAR(glm::dot(n, up), 1, 1e-4f);
  EXPECT_EQ(m->bounds(), Bounds::FromMinMax({0, 0, 0}, {1, 1, 1}));
}

TEST_F(RenderDataTest, BadMeshFilesAreErrorsNamingFileAndFieldAndLoadEmpty) {
  struct Case {
    const char* body;
    const char* says;
  };
  // Each body breaks one rule: indices run from 0 to the vertex count less one, they come in
  // threes, and normals, uv and colors need one entry per vertex.
  const Case cases[] = {
      {R"("vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 3])",
       "triangles/2: index 3 out of range"},
      {R"("vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, -1])", "index -1 out of range"},
      {R"("vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1])", "not a whole number of triangles"},
      {R"("vertices": [[0,0,0],[1,0,0],[0,1,0]], "normals": [[0,1,0]], "triangles": [0, 1, 2])",
       "normals: 1 normals for 3"},
      {R"("vertices": [[0,0,0],[1,0,0],[0,1,0]], "uv": [[0,0]], "triangles": [0, 1, 2])", "uv: 1 entries"},
      {R"("vertices": [[0,0,0],[1,0,0],[0,1,0]], "colors": [[1,1,1]], "triangles": [0, 1, 2])",
       "colors: 1 colours"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A fresh path per case, so that a mesh loaded for an earlier one cannot be handed back.
    std::string path = "meshes/bad" + std::to_string(i++) + ".json";
    WriteAsset(path, std::string(R"({"type": "Mesh", )") + c.body + "}");
    std::vector<std::string> errors;
    auto m = engine->assets().Load<Mesh>(path, &errors);
    // A bad file still gives a mesh, only an empty one, so a caller gets something it can hold. An
    // unknown builtin name, tested after the loop, gives null.
    ASSERT_TRUE(m) << c.body;
    EXPECT_TRUE(m->triangles.empty() && m->vertices.empty()) << c.body;
    ASSERT_EQ(errors.size(), 1u) << c.body;
    // rfind with position 0 matches only at the very start, so the message must begin with the
    // path.
    EXPECT_EQ(errors[0].rfind(path + ": ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
  }
  std::vector<std::string> errors;
  EXPECT_FALSE(engine->assets().Load<Mesh>("builtin:teapot", &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("builtin:teapot"), std::string::npos);
}

TEST_F(RenderDataTest, MaterialFilePropertiesTakeTheirKindFromTheValueAndColorComesFirst) {
  // _Color stands third here, after _Glossiness and _Tint, yet must come out first in
  // properties().
  WriteAsset("materials/m.json", R"({"type": "Material", "shader": "Unlit", "doubleSided": true,
    "properties": {"_Glossiness": 0.25, "_Tint": [0.5, 0.25, 1], "_Color": "#FF000080", "_Alt": "#00FF00",
                   "_MainTex": null}})");
  auto m = engine->assets().Load<Material>("materials/m.json");
  ASSERT_TRUE(m);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  EXPECT_EQ(m->shader, ShadingModel::Unlit);
  EXPECT_TRUE(m->doubleSided);
  ASSERT_FALSE(m->properties().empty());
  EXPECT_EQ(m->properties()[0].name, "_Color");
  EXPECT_NEAR(m->color().r, 1, 1e-6f);
  // The last hex pair is the alpha: 80 is 128 of 255, about 0.5.
  EXPECT_NEAR(m->color().a, 128.f / 255.f, 1e-6f);
  EXPECT_TRUE(m->transparent());
  EXPECT_EQ(m->GetFloat("_Glossiness"), 0.25f);
  // Three numbers leave the alpha out, and it becomes 1.
  EXPECT_EQ(m->GetColor("_Tint"), (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(m->GetColor("_Alt"), (Color{0, 1, 0, 1}));
  // A null texture still makes the property: HasProperty tells it from a missing one, which
  // GetTexture's null alone does not.
  EXPECT_TRUE(m->HasProperty("_MainTex"));
  EXPECT_EQ(m->GetTexture("_MainTex"), nullptr);
  // Reading a property as another kind, or a missing one, gives the zero value.
  EXPECT_EQ(m->GetColor("_Glossiness"), (Color{0, 0, 0, 0}));
  EXPECT_EQ(m->GetFloat("_Tint"), 0);
  EXPECT_EQ(m->GetColor("_Missing"), (Color{0, 0, 0, 0}));
  EXPECT_FALSE(m->HasProperty("_Missing"));
}

TEST_F(RenderDataTest, BadMaterialPropertiesAreErrorsNamingTheField) {
  struct Case {
    const char* props;
    const char* pointer;
  };
  // In turn: a digit that is not hex, a colour with two numbers, a texture file that does not
  // exist, a kind that no property has, and an array where an object is needed. The last has no
  // field to name, so its pointer ends at the block itself.
  const Case cases[] = {
      {R"({"_Color": "#GG0000"})", "/properties/_Color"},
      {R"({"_Color": [1, 0]})", "/properties/_Color"},
      {R"({"_MainTex": "textures/missing.png"})", "/properties/_MainTex"},
      {R"({"_Flag": true})", "/properties/_Flag"},
      {R"([1, 2])", "/properties"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = "materials/bad" + std::to_string(i++) + ".json";
    WriteAsset(path, std::string(R"({"type": "Material", "properties": )") + c.props + "}");
    std::vector<std::string> errors;
    auto m = engine->assets().Load<Material>(path, &errors);
    ASSERT_FALSE(errors.empty()) << c.props;
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.pointer), std::string::npos) << errors[0];
    // The test leaves open whether a bad file gives a material, but one that is returned must keep
    // _Color as its first property.
    if (m) {
      EXPECT_EQ(m->properties()[0].name, "_Color");
    }
  }
}

TEST(MaterialProperties, SetAddsOrChangesKindAndRefusesNonFiniteValues) {
  Material m;
  EXPECT_EQ(m.color(), (Color{1, 1, 1, 1}));
  m.SetFloat("_Glossiness", 0.5f);
  // A refused value leaves the old one in place, so 0.5 survives both calls.
  m.SetFloat("_Glossiness", NAN);
  m.SetFloat("_Glossiness", INFINITY);
  EXPECT_EQ(m.GetFloat("_Glossiness"), 0.5f);
  // One bad channel refuses the whole colour; the other three are not taken over either.
  m.SetColor(Color{NAN, 0, 0, 1});
  EXPECT_EQ(m.color(), (Color{1, 1, 1, 1}));
  // The property changes kind in place. Its old number is gone, so GetFloat falls back to 0, and
  // no second entry of that name appears.
  m.SetColor("_Glossiness", {0, 0, 1, 1});  // now a colour
  EXPECT_EQ(m.GetFloat("_Glossiness"), 0);
  EXPECT_EQ(m.GetColor("_Glossiness"), (Color{0, 0, 1, 1}));
  auto tex = Texture::Solid(2, 2, 0xFF0000FF);
  m.SetTexture("_MainTex", tex);
  EXPECT_EQ(m.GetTexture("_MainTex"), tex);
  EXPECT_EQ(m.properties()[0].name, "_Color");
  // _Color, which a new material has from the start, then _Glossiness and _MainTex.
  EXPECT_EQ(m.properties().size(), 3u);
}

TEST_F(RenderDataTest, RendererInstancesAreItsOwnAndNeverTouchTheSharedMaterial) {
  WriteAsset("materials/red.json", R"({"type": "Material", "properties": {"_Color": [1, 0, 0, 1]}})");
  WriteAsset("materials/blue.json", R"({"type": "Material", "properties": {"_Color": [0, 0, 1, 1]}})");
  WriteAsset("s.json", R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/red.json"]}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/red.json"]}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  auto* a = engine->FindObjectByName("A")->GetComponent<MeshRenderer>();
  auto* b = engine->FindObjectByName("B")->GetComponent<MeshRenderer>();
  auto shared = engine->assets().Load<Material>("materials/red.json");
  // The loader hands out one material per file, so both renderers and this Load share the same
  // object. This has to be checked before materials() is called, because that call replaces A's
  // slot with a copy.
  EXPECT_EQ(a->sharedMaterial(), shared);
  EXPECT_EQ(b->sharedMaterial(), shared);

  // The first call makes A's own instance of each material and puts it in the slot. Later calls
  // return the same instance, and sharedMaterial() gives it too.
  auto mine = a->materials();
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_NE(mine[0], shared);
  EXPECT_EQ(a->materials()[0], mine[0]);    // made once
  EXPECT_EQ(a->sharedMaterial(), mine[0]);  // and drawn
  // Tinting the instance must leave both the loaded material and B red.
  mine[0]->SetColor({0, 1, 0, 1});
  EXPECT_EQ(shared->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(b->sharedMaterial()->color(), (Color{1, 0, 0, 1}));

  // Swapping another material in and back: the renderer's own instance returns.
  auto original = a->materials()[0];
  // The list is a separate copy, so changing it does nothing until SetMaterials. Meanwhile the
  // variable original keeps hold of A's instance while blue has its slot.
  auto list = a->materials();
  list[0] = engine->assets().Load<Material>("materials/blue.json");
  a->SetMaterials(list);
  // Read through sharedMaterial(), since materials() would put a copy of blue in the slot.
  EXPECT_EQ(a->sharedMaterial()->color(), (Color{0, 0, 1, 1}));
  list[0] = original;
  a->SetMaterials(list);
  EXPECT_EQ(a->materials()[0], original);
  // An instance of one renderer put on another is copied again before that one changes it.
  b->SetMaterials({original});
  EXPECT_NE(b->materials()[0], original);
}

// The inspector shows the colours each slot is drawn with: the renderer's own instance once game
// code tints it, none for an empty slot, and no property of another kind.
TEST_F(RenderDataTest, TheInspectDumpShowsTheColoursEachSlotIsDrawnWith) {
  // Two colours, a number and an empty texture: only the colours may appear in the dump.
  WriteAsset("materials/tile.json", R"({"type": "Material", "properties": {"_Color": [1, 0, 0, 1],
    "_EmissionColor": [0, 0, 0, 1], "_Glossiness": 0.5, "_MainTex": null}})");
  WriteAsset("s.json", R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/tile.json"]}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/tile.json"]}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  Object& a = *engine->FindObjectByName("A");
  auto* r = a.GetComponent<MeshRenderer>();
  auto colours = [](const Object& o) {
    // MeshRenderer is the only component listed for each object in the scene file, hence index 0.
    return InspectObject(o)["components"][0]["fields"]["materialColors"];
  };
  const nlohmann::json asLoaded =
      nlohmann::json::parse(R"([{"_Color": [1, 0, 0, 1], "_EmissionColor": [0, 0, 0, 1]}])");
  EXPECT_EQ(colours(a), asLoaded);

  // material() gives A its own instance, and the second call on the next line returns that same
  // one, so the tint is kept. The null adds an empty slot, which is dumped as {}.
  r->material()->SetColor("_EmissionColor", {1, 0.5f, 0, 1});
  r->SetMaterials({r->material(), nullptr});
  // 0.5 and 1 have exact float forms, so the JSON can be compared without a tolerance.
  EXPECT_EQ(colours(a),
            nlohmann::json::parse(R"([{"_Color": [1, 0, 0, 1], "_EmissionColor": [1, 0.5, 0, 1]}, {}])"));
  // B still uses the loaded material, so A's tint must not show here.
  EXPECT_EQ(colours(*engine->FindObjectByName("B")), asLoaded);
}

TEST_F(RenderDataTest, RendererBoundsFollowTheTransform) {
  Object& o = engine->CreateObject("Box");
  auto* r = o.AddComponent<MeshRenderer>();
  // Without a mesh the bounds have no size, and asking for them is allowed.
  EXPECT_EQ(r->bounds().extents, glm::vec3(0));
  r->SetMesh(Mesh::Builtin(BuiltinMesh::Box));
  o.transform().SetPosition({1, 2, 3});
  o.transform().SetLocalScale({2, 4, 6});
  Bounds b = r->bounds();
  // The builtin box is 1 on each side and centred, so the position becomes the centre and the
  // scale becomes the size.
  EXPECT_NEAR(glm::distance(b.center, glm::vec3(1, 2, 3)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(b.size(), glm::vec3(2, 4, 6)), 0, 1e-5f);
  o.transform().SetEulerAngles({0, 90, 0});  // x and z swap
  EXPECT_NEAR(glm::distance(r->bounds().size(), glm::vec3(6, 4, 2)), 0, 1e-4f);
  o.transform().SetEulerAngles({0, 45, 0});  // a turned box needs a larger box around it
  // At 45 degrees both sides add to the width: 2 * cos 45 + 6 * sin 45 = 8 / sqrt(2), about 5.66,
  // where the unturned box is 2 wide.
  EXPECT_NEAR(r->bounds().size().x, (2 + 6) / std::sqrt(2.f), 1e-4f);
}

}  // namespace
