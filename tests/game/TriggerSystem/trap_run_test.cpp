// A headless run of the trap demo scene: a kinematic player walks the trap gallery level; each
// trap's zone fires its action, the obstacles move as their actions say, the movement sounds
// play and stop through the sound manager, and the gate's doors open to 10 % as the player
// comes near.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "AudioSystem/SoundManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/vecmath.h"
#include "support/fixture.h"
#include "support/inspect.h"
#include "demo_walk_fixture.h"
#include "Tools/AreaPropSpawner.h"

namespace {

class TrapRunTest : public testing_support::DemoWalkTest {
 protected:
  void SetUp() override {
    DemoWalkTest::SetUp();
    LoadDemo("scenes/trap_demo.json", 7);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0) << (log->lines().empty() ? "" : log->lines()[0].text);
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0) << (log->lines().empty() ? "" : log->lines()[0].text);
    sounds = GameAudio::SoundManager::Instance();
    ASSERT_TRUE(sounds);
  }

  GameAudio::SoundManager* sounds = nullptr;
};

TEST_F(TrapRunTest, PlayerWalksThroughTheTrapsAndOpensTheGate) {
  eng::Transform& block = At("Level/SlideBlock/Block");
  eng::Transform& tile = At("Level/DropFloor/Tile");
  eng::Transform& bar = At("Level/SpinBar/Bar");
  eng::Transform& fist = At("Level/PunchWall/Fist");
  eng::Transform& pillar = At("Level/ShakePillar/Pillar");
  eng::Transform& door = At("Level/WinGate/Door_L");
  const glm::vec3 blockStart = block.position(), tileStart = tile.position(), fistStart = fist.position();

  // Nothing moves before the player reaches a zone (the capsule's front meets a zone 1.5
  // before the zone's centre).
  WalkTo(0.9f);
  EXPECT_EQ(block.position(), blockStart);
  EXPECT_FALSE(sounds->IsPlaying("TrapSlide"));

  // The slide zone at z = 2: the block slides 10 to the right over 1.5 s with its sound.
  WalkTo(1.3f);
  Wait(0.5f);
  EXPECT_GT(block.position().x, blockStart.x + 0.5f);
  EXPECT_TRUE(sounds->IsPlaying("TrapSlide"));
  Wait(1.3f);
  EXPECT_NEAR(block.position().x, blockStart.x + 10, 1e-3f);
  EXPECT_EQ(block.position().z, blockStart.z);
  EXPECT_FALSE(sounds->IsPlaying("TrapSlide"));

  // The drop floor at z = 13 falls 8 after its 0.35 s delay.
  WalkTo(11.9f);
  EXPECT_EQ(tile.position(), tileStart);
  WalkTo(12.2f);
  Wait(0.2f);
  EXPECT_EQ(tile.position(), tileStart);
  Wait(1.6f);
  EXPECT_NEAR(tile.position().y, tileStart.y - 8, 1e-3f);

  // The spin bar at z = 19 turns without end, its sound with it.
  WalkTo(19.2f);
  Wait(0.75f);
  EXPECT_GT(eng::Angle(bar.rotation(), glm::quat(1, 0, 0, 0)), 45.f);
  EXPECT_TRUE(sounds->IsPlaying("TrapSpin"));

  // The fist at z = 30 punches into the road and comes back.
  WalkTo(28.9f);
  EXPECT_EQ(fist.position(), fistStart);
  float reach = 0;
  for (int i = 0; i < 90; ++i) {
    engine->Step(1.f / 60);
    reach = std::max(reach, fist.position().x - fistStart.x);
  }
  EXPECT_GT(reach, 2.f);
  EXPECT_NEAR(glm::distance(fist.position(), fistStart), 0, 1e-3f);

  // The pillar at z = 40 shakes, then falls over across the road.
  WalkTo(40.2f);
  Wait(2.2f);
  EXPECT_LT(eng::Angle(pillar.rotation(), eng::EulerToQuat({0, 0, 80})), 0.5f);

  // The gate: its trigger in front of the doors opens them to 10 % of their width.
  EXPECT_EQ(door.localScale().x, 1);
  WalkTo(50.2f);
  Wait(1.1f);
  EXPECT_NEAR(door.localScale().x, 0.1f, 1e-4f);
  EXPECT_NEAR(At("Level/WinGate/Door_R").localScale().x, 0.1f, 1e-4f);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
}

TEST_F(TrapRunTest, PropAreasScatterBesideTheRoad) {
  for (const char* path : {"Level/PropArea", "Level/PlantArea"}) {
    SCOPED_TRACE(path);
    auto* spawner = engine->FindObjectByPath(path)->GetComponent<AreaPropSpawner>();
    ASSERT_TRUE(spawner);
    spawner->SpawnProps();
    ASSERT_FALSE(spawner->spawnedObjects.empty());
    for (auto& r : spawner->spawnedObjects) EXPECT_GT(std::fabs(r->transform().position().x), 4.f);
  }
  EXPECT_TRUE(log->Contains("kalip spawn edildi"));
}

// The same walk through the game program itself, headless, read back from its inspect dump.
TEST(TrapDemoProgramTest, HeadlessRunMovesTheTrapsAndOpensTheGate) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "inspect.json").string();
  auto r = testing_support::RunTraproad("--headless --scene trap_demo --seconds 19 --data-dir " + dir.str() +
                                        "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  std::ifstream f(out);
  const nlohmann::json j = nlohmann::json::parse(f);
  std::map<std::string, nlohmann::json> byPath = testing_support::ObjectsByPath(j["scenes"][0]["objects"]);
  ASSERT_TRUE(byPath.count("Level/SlideBlock/Block"));
  EXPECT_NEAR(byPath["Level/SlideBlock/Block"]["position"][0].get<float>(), 5, 1e-3f);
  EXPECT_NEAR(byPath["Level/DropFloor/Tile"]["position"][1].get<float>(), -8.5f, 1e-3f);
  EXPECT_NEAR(byPath["Level/ShakePillar/Pillar"]["rotation"][2].get<float>(), 80, 0.1f);
  EXPECT_NEAR(byPath["Level/WinGate/Door_L"]["localScale"][0].get<float>(), 0.1f, 1e-4f);
  EXPECT_NEAR(byPath["Level/WinGate/Door_R"]["localScale"][0].get<float>(), 0.1f, 1e-4f);
}

}  // namespace
