// The renderer on a real OpenGL context, with SDL's offscreen video driver (no display needed).
// Skipped where no OpenGL 3.3 context can be made.
#include "engine/render/renderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"
#include "support/fixture.h"

using namespace eng;

namespace {

struct Pixel {
  int r, g, b;
};

class RendererTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RendererSettings s;
    s.msaaSamples = 0;  // exact pixel colours
    s.smoothEdges = 0;
    auto r = Renderer::Create(*engine, s);
    if (!r) GTEST_SKIP() << "no OpenGL 3.3 context here";
    renderer = &engine->AddModule(std::move(r));
    Object& cam = engine->CreateObject("Camera");
    cam.transform().SetPosition({0, 0, -10});
    camera = cam.AddComponent<Camera>();
    camera->clear = CameraClear::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
  }
  MeshRenderer* Box(glm::vec3 at, Color c, ShadingModel shading) {
    Object& o = engine->CreateObject("Box");
    o.transform().SetPosition(at);
    auto* r = o.AddComponent<MeshRenderer>();
    r->SetMesh(Mesh::Builtin(BuiltinMesh::Box));
    auto m = std::make_shared<Material>();
    m->shader = shading;
    m->SetColor(c);
    r->SetSharedMaterial(m);
    return r;
  }
  // One particle of `size` standing at `at`, alone in its system.
  void StillParticle(glm::vec3 at, float size, Color c) {
    Object& fx = engine->CreateObject("Fx");
    fx.transform().SetPosition(at);
    auto* p = fx.AddComponent<ParticleSystem>();
    p->Stop(true, ParticleStop::StopEmittingAndClear);
    p->startSpeed = 0;
    p->shapeRadius = 0;
    p->startSize = p->endSize = size;
    p->startColor = p->endColor = c;
    p->Emit(1);
  }
  void Draw() {
    engine->Step(1.f / 60.f);
    ASSERT_TRUE(renderer->ReadFrame(pixels, width, height));
  }
  // Pixel at x from the left and y from the top.
  Pixel At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  int CountWhere(int x0, int x1, bool (*pred)(Pixel)) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y));
    return n;
  }
  Renderer* renderer = nullptr;
  Camera* camera = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

bool Red(Pixel p) {
  return p.r > 200 && p.g < 40 && p.b < 40;
}
bool NotBlack(Pixel p) {
  return p.r + p.g + p.b > 30;
}

TEST_F(RendererTest, DrawsWhatTheCameraSeesWhereItIs) {
  Box({2, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  Draw();
  EXPECT_EQ(width, 540);
  EXPECT_EQ(height, 960);
  EXPECT_GT(CountWhere(width / 2, width, Red), 1000);  // +x is on the right
  EXPECT_EQ(CountWhere(0, width / 2, Red), 0);
  EXPECT_EQ(At(5, 5).r, 0);  // background
  EXPECT_EQ(renderer->stats().renderersDrawn, 1);
}

TEST_F(RendererTest, LitFacesTurnedFromTheLightAreDarker) {
  Object& sun = engine->CreateObject("Sun");
  sun.transform().SetEulerAngles({0, 90, 0});  // shining along +x
  sun.AddComponent<Light>()->shadows = false;
  MeshRenderer* box = Box({0, 0, 0}, {1, 1, 1, 1}, ShadingModel::Lit);
  // Turned 45 degrees, the box shows the camera two faces: on the left its -z face, turned
  // towards the light; on the right its +x face, turned away.
  box->transform().SetEulerAngles({0, 45, 0});
  Draw();
  Pixel left = At(width / 2 - 40, height / 2), right = At(width / 2 + 40, height / 2);
  EXPECT_GT(left.r, right.r + 60) << left.r << " vs " << right.r;
  EXPECT_GT(right.r, 0);  // ambient light still reaches the shaded side
}

TEST_F(RendererTest, DisabledRenderersAndThingsOutsideTheViewAreNotDrawn) {
  MeshRenderer* hidden = Box({2, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  Box({0, 0, -20}, {1, 0, 0, 1}, ShadingModel::Unlit);  // behind the camera
  hidden->SetEnabled(false);
  Draw();
  EXPECT_EQ(CountWhere(0, width, Red), 0);
  EXPECT_EQ(renderer->stats().renderersCulled, 1);
  EXPECT_EQ(renderer->stats().renderersDrawn, 0);
  camera->SetEnabled(false);  // no camera: nothing but the cleared frame
  hidden->SetEnabled(true);
  Draw();
  EXPECT_EQ(CountWhere(0, width, Red), 0);
}

// The renderer keeps each renderer's world matrix while its pose stays: a move of the object,
// of a parent, a new parent, or a mesh changed in place all show in the next frame.
TEST_F(RendererTest, MovesOfTheObjectItsParentsAndItsMeshShowInTheNextFrame) {
  Object& holder = engine->CreateObject("Holder");
  MeshRenderer* box = Box({2, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  box->transform().SetParent(&holder.transform(), true);
  auto onRight = [&] { return CountWhere(width / 2, width, Red); };
  auto onLeft = [&] { return CountWhere(0, width / 2, Red); };
  Draw();
  ASSERT_GT(onRight(), 1000);
  holder.transform().SetPosition({-4, 0, 0});  // the parent moves: the box goes left
  Draw();
  EXPECT_EQ(onRight(), 0);
  EXPECT_GT(onLeft(), 1000);
  Object& other = engine->CreateObject("Other");
  other.transform().SetPosition({8, 0, 0});
  box->transform().SetParent(&other.transform(), false);  // local (2, 0, 0) under x = 8: out of view
  Draw();
  EXPECT_EQ(onRight() + onLeft(), 0);
  EXPECT_EQ(renderer->stats().renderersCulled, 1);
  box->transform().SetLocalPosition({-10, 0, 0});  // world x = -2
  Draw();
  EXPECT_GT(onLeft(), 1000);
  // Out of view again, with a mesh of its own, which is then moved into view in place: the
  // bounds that culling reads follow the mesh's change.
  box->transform().SetLocalPosition({-16, 0, 0});  // world x = -8
  auto mesh = Mesh::Builtin(BuiltinMesh::Box)->Clone();
  box->SetMesh(mesh);
  Draw();
  EXPECT_EQ(renderer->stats().renderersCulled, 1);
  for (glm::vec3& v : mesh->vertices) v.x += 8;
  mesh->MarkChanged();
  Draw();
  EXPECT_EQ(renderer->stats().renderersCulled, 0);
  EXPECT_GT(onLeft() + onRight(), 1000);
}

TEST_F(RendererTest, MaterialInstanceChangesShowOnTheirRendererOnly) {
  MeshRenderer* a = Box({-2, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  MeshRenderer* b = Box({2, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  b->SetSharedMaterial(a->sharedMaterial());
  a->material()->SetColor({0, 0, 1, 1});
  Draw();
  EXPECT_EQ(CountWhere(0, width / 2, Red), 0);
  EXPECT_GT(CountWhere(width / 2, width, Red), 1000);
  EXPECT_GT(CountWhere(0, width / 2, [](Pixel p) { return p.b > 200 && p.r < 40; }), 1000);
}

TEST_F(RendererTest, WidgetQuadsAndDebugDrawingGoOverTheScene) {
  Box({0, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  UiDrawList list;
  UiTextureStore store;
  UiQuad q;
  q.box = {{10, 10}, {60, 60}};  // bottom-left corner of the screen
  q.color = {0, 1, 0, 1};
  list.quads.push_back(q);
  renderer->SetUiLayer(&list, &store);
  renderer->SetDebugOverlay(true);
  renderer->debug().Sphere({0, 0, 0}, 0.25f, {0, 0, 1, 1});
  Draw();
  Pixel ui = At(30, height - 30);
  EXPECT_EQ(ui.g, 255);
  EXPECT_EQ(ui.r, 0);
  Pixel centre = At(width / 2, height / 2);  // the blue sphere over the red box
  EXPECT_GT(centre.b, 100);
  EXPECT_LT(centre.r, 60);
  renderer->SetUiLayer(nullptr, nullptr);
  renderer->SetDebugOverlay(false);
  Draw();
  EXPECT_TRUE(Red(At(width / 2, height / 2)));
  EXPECT_FALSE(NotBlack(At(30, height - 30)));
}

// A one-channel widget texture (a glyph page) is drawn white with its channel as alpha; a change
// marked as a rectangle reaches the screen with what was there before kept, and a version moved
// without a rectangle sends the whole texture.
TEST_F(RendererTest, OneChannelWidgetTexturesShowEachChangeWhetherARectangleOrTheWhole) {
  UiTextureStore store;
  UiTexture page;
  page.width = page.height = 64;
  page.format = UiTexture::Format::Alpha8;
  page.pixels.assign(64 * 64, 0);
  uint32_t id = store.Add(page);
  UiDrawList list;
  UiQuad q;
  q.box = {{10, 10}, {74, 74}};  // one screen pixel per texel
  q.color = {0, 1, 0, 1};
  q.texture = id;
  list.quads.push_back(q);
  renderer->SetUiLayer(&list, &store);
  auto green = [&] { return CountWhere(0, 100, [](Pixel p) { return p.g > 200 && p.r < 40; }); };
  auto fill = [&](int x0, int y0, int n) {
    UiTexture* t = store.GetMutable(id);
    for (int y = y0; y < y0 + n; ++y)
      for (int x = x0; x < x0 + n; ++x) t->pixels[static_cast<size_t>(y * 64 + x)] = 255;
    t->MarkChanged(x0, y0, n, n);
  };
  Draw();
  EXPECT_EQ(green(), 0);
  fill(8, 8, 16);
  Draw();
  EXPECT_NEAR(green(), 256, 40);
  fill(40, 36, 16);  // two changes before the next frame: both rectangles arrive
  fill(2, 44, 8);
  Draw();
  EXPECT_NEAR(green(), 256 + 256 + 64, 80);
  UiTexture* t = store.GetMutable(id);
  std::fill(t->pixels.begin(), t->pixels.end(), uint8_t{255});
  ++t->version;
  Draw();
  EXPECT_NEAR(green(), 64 * 64, 300);
  renderer->SetUiLayer(nullptr, nullptr);
}

TEST_F(RendererTest, TheWidgetModuleIsToldTheDrawableSize) {
  UiSystem& ui = UiSystem::Of(*engine);
  ui.SetScreenSize({100, 100});
  Draw();
  EXPECT_EQ(ui.screenSize(), glm::vec2(540, 960));
}

TEST_F(RendererTest, TheOverlayKeyTogglesDebugDrawingAlsoWithInputAddedLater) {
  Input& input = engine->AddModule(std::make_unique<Input>(*engine));
  input.LoadScript("0.03 key-press F1\n0.1 key-press F1\n", "overlay.txt");
  Draw();
  EXPECT_FALSE(renderer->debugOverlay());
  Draw();
  EXPECT_TRUE(renderer->debugOverlay());
  for (int i = 0; i < 3; ++i) Draw();
  EXPECT_TRUE(renderer->debugOverlay());
  for (int i = 0; i < 2; ++i) Draw();
  EXPECT_FALSE(renderer->debugOverlay());
}

TEST_F(RendererTest, TheOverlayShowsTheFramesFiguresInTheTopLeftCorner) {
  UiSystem::Of(*engine);
  Box({0, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  Draw();
  EXPECT_FALSE(engine->FindObjectByName("DebugStats"));  // made only when first shown
  EXPECT_FALSE(NotBlack(At(20, 20)));
  renderer->SetDebugOverlay(true);
  Draw();
  Draw();
  Object* stats = engine->FindObjectByName("DebugStats");
  Object* label = engine->FindObjectByPath("DebugStats/Label");
  ASSERT_TRUE(stats && label);
  const std::string text = label->GetComponent<UiText>()->text;
  EXPECT_NE(text.find("frame 16.7 ms  60 fps"), std::string::npos) << text;
  EXPECT_NE(text.find("physics 0 bodies"), std::string::npos) << text;
  // The box of the frame before: one mesh of twelve triangles.
  EXPECT_NE(text.find("1 drawn  0 culled  12 triangles"), std::string::npos) << text;
  EXPECT_EQ(renderer->debugStats().figures().triangles, 12);
  int lit = 0;  // the label's letters
  for (int y = 8; y < 70; ++y)
    for (int x = 8; x < 200; ++x) lit += NotBlack(At(x, y));
  EXPECT_GT(lit, 50);
  renderer->SetDebugOverlay(false);
  Draw();
  EXPECT_FALSE(stats->activeSelf());
  EXPECT_FALSE(NotBlack(At(20, 20)));
}

TEST_F(RendererTest, ParticlesAreDrawn) {
  StillParticle({0, 0, 0}, 2, {1, 1, 0, 1});
  Draw();
  Pixel c = At(width / 2, height / 2);
  EXPECT_GT(c.r, 200);
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.b, 40);
}

// Each pass sets the whole drawing state it needs: a frame drawn after the GL context was left in
// the worst state (blending on, the wrong faces culled, depth writes off and reversed, a scissor,
// a bias, another texture unit, another target) is the same frame drawn from a clean state, to
// the pixel.
TEST_F(RendererTest, AFrameDrawsTheSameWhateverStateTheContextWasLeftIn) {
  camera->clear = CameraClear::Sky;
  Object& sun = engine->CreateObject("Sun");
  sun.transform().SetEulerAngles({50, 30, 0});
  sun.AddComponent<Light>();
  MeshRenderer* ground = Box({0, -2, 0}, {0.8f, 0.8f, 0.8f, 1}, ShadingModel::Lit);
  ground->transform().SetLocalScale({12, 0.5f, 12});
  Box({-1, 0, 0}, {1, 0, 0, 1}, ShadingModel::Lit)->transform().SetEulerAngles({0, 30, 0});
  Box({1, 0.5f, -2}, {0, 0, 1, 0.5f}, ShadingModel::Lit);  // see-through, in front
  StillParticle({2, 1, -1}, 1, {1, 1, 0, 1});
  UiDrawList list;
  UiTextureStore store;
  UiQuad q;
  q.box = {{10, 10}, {60, 60}};
  q.color = {0, 1, 0, 0.5f};
  list.quads.push_back(q);
  renderer->SetUiLayer(&list, &store);
  renderer->SetDebugOverlay(true);
  auto frame = [&] {
    renderer->debug().Sphere({0, 2, 0}, 0.5f, {0, 1, 1, 1});
    renderer->debug().Line({-3, -1, 0}, {3, 1, 0}, {1, 1, 1, 1});
    Draw();
    return pixels;
  };
  frame();
  const std::vector<uint8_t> clean = frame();
  // Another picture in every target first, so that what is not drawn again cannot pass for it.
  camera->transform().SetPosition({4, 3, -8});
  frame();
  camera->transform().SetPosition({0, 0, -10});
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-50, -50);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 5, 5);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glViewport(0, 0, 7, 7);
  glActiveTexture(GL_TEXTURE3);
  glUseProgram(0);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const std::vector<uint8_t> after = frame();
  ASSERT_EQ(after.size(), clean.size());
  size_t differing = 0;
  for (size_t i = 0; i < clean.size(); i += 4)
    differing += std::memcmp(&clean[i], &after[i], 4) != 0;
  EXPECT_EQ(differing, 0u);
  renderer->SetUiLayer(nullptr, nullptr);
}

TEST_F(RendererTest, ScreenshotIsWrittenAtItsTime) {
  Box({0, 0, 0}, {1, 0, 0, 1}, ShadingModel::Unlit);
  std::string file = data.str() + "/shot.png";
  renderer->RequestScreenshot(file, 0.05);
  Draw();
  EXPECT_EQ(renderer->pendingScreenshots(), 1u);
  Draw();
  Draw();
  Draw();
  EXPECT_EQ(renderer->pendingScreenshots(), 0u);
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  size_t centre = (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) * 4;
  EXPECT_GT(img[centre], 200);
  EXPECT_LT(img[centre + 1], 40);
  stbi_image_free(img);
}

}  // namespace
