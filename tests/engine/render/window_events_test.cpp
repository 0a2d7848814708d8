// The window's events reach the engine whatever order the modules were added in: the window is
// the input module's event pump once there is one, and without one it is still pumped, so
// closing the window quits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "support/fixture.h"

using namespace eng;

namespace {

enum class InputModule { AddedFirst, AddedAfterTheRenderer, AddedAfterAFrame, None };

void PushKey(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = key;
  SDL_PushEvent(&e);
}

class WindowEventsTest : public testing_support::EngineTest, public testing::WithParamInterface<InputModule> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
};

TEST_P(WindowEventsTest, KeysReachTheInputModuleAndClosingTheWindowQuits) {
  const InputModule when = GetParam();
  Input* input = nullptr;
  if (when == InputModule::AddedFirst) input = &engine->AddModule(std::make_unique<Input>(*engine));
  auto r = Renderer::Create(*engine);
  if (!r) GTEST_SKIP() << "no OpenGL 3.3 context here";
  engine->AddModule(std::move(r));
  if (when == InputModule::AddedAfterTheRenderer)
    input = &engine->AddModule(std::make_unique<Input>(*engine));
  if (when == InputModule::AddedAfterAFrame) {
    engine->Step(1.f / 60);
    input = &engine->AddModule(std::make_unique<Input>(*engine));
  }

  if (input) {
    PushKey(SDL_SCANCODE_SPACE, true);
    engine->Step(1.f / 60);
    EXPECT_TRUE(input->Held(Key::Space));
    // A module added before the first frame polls after the window's own poll in every frame.
    if (when == InputModule::AddedFirst) {
      EXPECT_TRUE(input->Pressed(Key::Space));
    }
    PushKey(SDL_SCANCODE_SPACE, false);
    PushKey(SDL_SCANCODE_A, true);
    engine->Step(1.f / 60);
    EXPECT_TRUE(input->Released(Key::Space));
    EXPECT_FALSE(input->Held(Key::Space));
    EXPECT_TRUE(input->Pressed(Key::A));
  }
  ASSERT_FALSE(engine->quitRequested());
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  engine->Step(1.f / 60);
  EXPECT_TRUE(engine->quitRequested());
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, WindowEventsTest,
                         testing::Values(InputModule::AddedFirst, InputModule::AddedAfterTheRenderer,
                                         InputModule::AddedAfterAFrame, InputModule::None));

}  // namespace
