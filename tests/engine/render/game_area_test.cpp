// The game area: a window wider than the widest phone shape shows the portrait game in a 4:5
// column between bars, and presses are measured from that column.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "support/fixture.h"

using namespace eng;

namespace {

TEST(GameArea, IsTheWholeDrawableUpTo4By5AndACentredColumnBeyond) {
  struct Case {
    glm::ivec2 drawable, origin, size;
  };
  const Case cases[] = {
      {{540, 960}, {0, 0}, {540, 960}},        // 9:16
      {{1080, 2520}, {0, 0}, {1080, 2520}},    // 9:21
      {{600, 800}, {0, 0}, {600, 800}},        // 3:4
      {{800, 1000}, {0, 0}, {800, 1000}},      // exactly 4:5
      {{1600, 900}, {440, 0}, {720, 900}},     // a turned phone, 16:9
      {{1000, 1000}, {100, 0}, {800, 1000}},   // square
      {{1601, 900}, {440, 0}, {720, 900}},     // odd spare width: the extra pixel on the right
      {{0, -5}, {0, 0}, {1, 1}},               // nothing: one pixel
      {{16384, 1}, {8191, 0}, {1, 1}},         // a sliver still gets a pixel
  };
  for (const Case& c : cases) {
    const GameArea a = GameAreaOf(c.drawable);
    EXPECT_EQ(a.origin, c.origin) << c.drawable.x << "x" << c.drawable.y;
    EXPECT_EQ(a.size, c.size) << c.drawable.x << "x" << c.drawable.y;
  }
}

class LandscapeWindowTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    input = &engine->AddModule(std::make_unique<Input>(*engine));
    UiSystem::Of(*engine);
    RendererSettings s;
    s.window.width = 1600;
    s.window.height = 900;
    s.msaaSamples = 0;
    s.smoothEdges = 0;
    auto r = Renderer::Create(*engine, s);
    if (!r) GTEST_SKIP() << "no OpenGL 3.3 context here";
    renderer = &engine->AddModule(std::move(r));
  }
  Input* input = nullptr;
  Renderer* renderer = nullptr;
};

TEST_F(LandscapeWindowTest, ClicksAndTouchesAreMeasuredFromTheColumn) {
  ASSERT_EQ(renderer->window().drawableSize(), glm::ivec2(1600, 900));
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 800;  // the window's middle, from its top-left corner
  e.button.y = 300;
  SDL_PushEvent(&e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  f.tfinger.x = 0.25f;  // on the left bar
  f.tfinger.y = 0.5f;
  SDL_PushEvent(&f);
  engine->Step(1.f / 60);
  // The widgets' screen is the column: 720 x 900, its origin 440 pixels in.
  EXPECT_EQ(UiSystem::Of(*engine).screenSize(), glm::vec2(720, 900));
  const Pointer* mouse = input->FindPointer(kMousePointer);
  ASSERT_TRUE(mouse);
  EXPECT_EQ(mouse->position, glm::vec2(360, 600));
  const Pointer* finger = input->FindPointer(kFirstTouchPointer);
  ASSERT_TRUE(finger);
  EXPECT_EQ(finger->position, glm::vec2(400 - 440, 450));  // left of the game's screen: hits nothing
}

TEST_F(LandscapeWindowTest, TheFrameIsTheColumnBetweenBars) {
  // A full-screen white widget: whatever the game draws fills the column and nothing beyond it.
  Object& canvas = engine->CreateObject("Canvas");
  canvas.AddComponent<UiCanvas>();
  Object& fill = engine->CreateObject("Fill", &canvas.transform());
  fill.AddComponent<UiRect>()->Stretch();
  fill.AddComponent<UiImage>()->color = {1, 1, 1, 1};
  engine->Step(1.f / 60);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadFrame(rgba, w, h));
  ASSERT_EQ(w, 1600);
  ASSERT_EQ(h, 900);
  auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 1600 + static_cast<size_t>(x)) * 4]; };
  for (int y : {0, 450, 899}) {
    for (int x : {0, 439, 1160, 1599}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(at(x, y)[0], 0x1B);  // the bars
      EXPECT_EQ(at(x, y)[1], 0x27);
      EXPECT_EQ(at(x, y)[2], 0x33);
    }
    for (int x : {440, 800, 1159}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(at(x, y)[0], 255);  // the game
      EXPECT_EQ(at(x, y)[2], 255);
    }
  }
}

}  // namespace
