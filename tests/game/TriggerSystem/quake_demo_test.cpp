// A headless run of the quake demo scene: a kinematic player walks into the quake floor's zone,
// loaded from its template, and the camera shakes, the tile glows and fades, its rumble sinks in
// pitch and the tile drops. And the four actions' registration as designers meet it.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/app/app.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "support/fixture.h"

namespace {

class QuakeDemoTest : public testing_support::EngineTest {};

TEST_F(QuakeDemoTest, ThePlayerSetsOffTheQuakeFloor) {
  eng::AppOptions options;
  options.headless = true;
  options.seed = 3;
  MakeGameEngine(options);
  eng::Engine& engine = *this->engine;
  ASSERT_TRUE(engine.LoadSceneFileNow("scenes/quake_demo.json"));
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
  eng::Object* player = engine.FindObjectByName("Player");
  eng::Object* tile = engine.FindObjectByPath("QuakeFloor/Tile");
  auto* camera = dynamic_cast<eng::Camera*>(engine.mainCamera.get());
  ASSERT_TRUE(player && tile && camera);
  const glm::vec3 cameraHome = camera->transform().position();
  auto glow = [&] { return tile->GetComponent<eng::MeshRenderer>()->sharedMaterials()[0]->GetColor("_EmissionColor"); };

  // Before the zone: nothing moves.
  for (int i = 0; i < 30; ++i) engine.Step(1.f / 60);
  EXPECT_EQ(camera->transform().position(), cameraHome);
  EXPECT_FLOAT_EQ(tile->transform().position().y, -0.5f);

  float strayed = 0, brightest = 0, lowestPitch = 1;
  bool rumbled = false;
  for (float t = 0; t < 4; t += 1.f / 60) {
    engine.Step(1.f / 60);
    strayed = std::max(strayed, glm::length(camera->transform().position() - cameraHome));
    brightest = std::max(brightest, glow().r);
    eng::AudioSource* rumble = tile->GetComponent<eng::AudioSource>();
    rumbled |= rumble->isPlaying();
    lowestPitch = std::min(lowestPitch, rumble->pitch());
  }
  EXPECT_GT(player->transform().position().z, 3);
  EXPECT_GT(strayed, 0.02f);
  EXPECT_NEAR(glm::length(camera->transform().position() - cameraHome), 0, 1e-3f);  // the shake ends at home
  EXPECT_GT(brightest, 0.9f);
  EXPECT_NEAR(glow().r, 0, 1e-3f);  // faded back
  EXPECT_TRUE(rumbled);
  EXPECT_NEAR(lowestPitch, 0.6f, 1e-3f);
  EXPECT_LT(tile->transform().position().y, -5);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0);
}

TEST(MediaActionTypes, RegisteredWithTheirMenuEntries) {
  game_run::RegisterTypesOnce();
  const std::pair<const char*, const char*> entries[] = {
      {"AudioAction", "Trigger System/Actions/Audio Action"},
      {"CameraAction", "Trigger System/Actions/Camera Action"},
      {"MaterialAction", ""},
      {"PropertyAction", ""}};
  for (auto& [type, menu] : entries) {
    const eng::TypeInfo* t = eng::Registry::Get().Find(type);
    ASSERT_TRUE(t) << type;
    EXPECT_EQ(t->menuPath, menu) << type;
    EXPECT_TRUE(t->createComponent) << type;
  }
}

}  // namespace
