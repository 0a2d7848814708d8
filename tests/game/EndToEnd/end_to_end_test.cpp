// The whole game headless, driven by scripted clicks and keys through the input module: play,
// fail, the fail screen, retries, the skip offer and its reward, wins with the next level
// started at once, the complete screen after a chapter's last level, and the wrap after the
// last chapter. The game scene is the real one, with two small test chapters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameManager/GameManager.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/input/input.h"
#include "game/Registration.h"
#include "support/fixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 10], "scale": [6, 1, 40], "components": [{"type": "BoxCollider"}]})";

class EndToEnd : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs::copy(testing_support::RepoAssets(), assets.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // A level with a wall of the obstacle layer across the road, and one with the goal.
    WriteAsset("e2e/trap.json", std::string(R"({"name": "Trap", "children": [)") + kGround +
                                    R"(, {"name": "Wall", "layer": 9, "position": [0, 1, 3], "scale": [6, 2, 0.5],
      "components": [{"type": "BoxCollider"}]}]})");
    WriteAsset("e2e/goal.json", std::string(R"({"name": "Goal", "children": [)") + kGround +
                                    R"(, {"name": "Gate", "layer": 10, "position": [0, 1, 3], "scale": [6, 2, 0.5],
      "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "WinGate"}]}]})");
    WriteAsset("e2e/c0.json", R"({"type": "ChapterData", "chapterName": "A",
      "levelTemplates": ["e2e/trap.json", "e2e/goal.json", "e2e/goal.json"]})");
    WriteAsset("e2e/c1.json", R"({"type": "ChapterData", "chapterName": "B", "levelTemplates": ["e2e/goal.json"]})");
    const fs::path scenePath = assets.path() / "scenes/game.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(scenePath));
    for (auto& o : scene["objects"])
      for (auto& c : o["components"])
        if (c["type"] == "GameManager") c["chapters"] = {"e2e/c0.json", "e2e/c1.json"};
    std::ofstream(scenePath) << scene.dump(1);

    engine.reset();
    EngineConfig cfg;
    cfg.assetRoot = assets.str();
    cfg.dataDir = data.str();
    cfg.seed = 1;
    engine = std::make_unique<Engine>(cfg);
    AppOptions options;
    options.headless = true;
    AddGameModules(*engine, options);
    input = engine->GetModule<Input>();
    ASSERT_TRUE(input);
    ASSERT_TRUE(engine->LoadSceneFileNow("scenes/game.json"));
    Frames(1);
    gm = GameManager::Instance();
    ASSERT_TRUE(gm);
  }

  // Plays one script line ("click UIManager/PanelContainer/MainPanel/PlayButton", "key-down Up") from now on.
  void Script(const std::string& line) {
    input->LoadScript(Format("{0} ", engine->time().unscaledTime) + line, "e2e");
    Frames(2);
  }
  // Runs frames until `done` holds or `limit` seconds have passed; returns the seconds run, or
  // -1 when it never held. `each` is checked on every frame.
  float RunUntil(const std::function<bool()>& done, float limit, const std::function<void()>& each = {}) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (done()) return i / 60.f;
      Frames(1);
      if (each) each();
    }
    return done() ? limit : -1;
  }
  bool IsOpen(const std::string& name) {
    for (auto* p : GameUI::UIManager::Instance()->OpenPanels())
      if (p->object().name() == name && !p->IsAnimating()) return true;
    return false;
  }
  bool InState(GameState s) { return gm->CurrentState() == s; }
  int Stored(const char* key) { return KeyValueStore(data.str()).GetInt(key, -1); }
  void FailOnce() {
    ASSERT_GE(RunUntil([&] { return InState(GameState::Playing); }, 5), 0);
    const int before = gm->GetFailCount();
    ASSERT_GE(RunUntil([&] { return InState(GameState::GameOver); }, 10), 0) << "the wall was never hit";
    EXPECT_EQ(gm->GetFailCount(), before + 1);
    // The game screens stay for 1.5 s, then the fail screen replaces them.
    const float wait = RunUntil([&] { return IsOpen("LevelFailPanel"); }, 5);
    EXPECT_GE(wait, 1.45f);
    EXPECT_LE(wait, 1.9f);  // the wait plus the screen's show animation
    EXPECT_FALSE(IsOpen("ControlsPanel"));
  }
  void WinToNextWithoutAScreen(int wantLevel) {
    ASSERT_GE(RunUntil([&] { return InState(GameState::Win); }, 10), 0) << "the goal was never reached";
    bool otherScreen = false;
    ASSERT_GE(RunUntil([&] { return gm->GetCurrentLevelInChapter() == wantLevel; }, 10,
                       [&] {
                         for (auto* p : GameUI::UIManager::Instance()->OpenPanels())
                           if (p->object().name() != "ControlsPanel" && p->object().name() != "InGamePanel")
                             otherScreen = true;
                       }),
              0);
    EXPECT_FALSE(otherScreen);
  }

  Input* input = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(EndToEnd, FromTheMenuToTheWrapAfterTheLastChapter) {
  EXPECT_TRUE(IsOpen("MainPanel") || RunUntil([&] { return IsOpen("MainPanel"); }, 2) >= 0);
  Frames(90);  // the advertisements load meanwhile
  Script("click UIManager/PanelContainer/MainPanel/PlayButton");
  Script("key-down Up");
  FailOnce();
  for (int i = 0; i < 2; ++i) {
    Script("click UIManager/PanelContainer/LevelFailPanel/RetryButton");
    FailOnce();
  }
  EXPECT_EQ(gm->GetFailCount(), 3);
  EXPECT_TRUE(gm->CanSkipLevel());
  Script("key-up Up");
  Script("click UIManager/PanelContainer/LevelFailPanel/RetryButton");
  ASSERT_GE(RunUntil([&] { return InState(GameState::Playing) && IsOpen("InGamePanel"); }, 5), 0);
  Object* skip = engine->FindObjectByName("SkipButton");
  ASSERT_TRUE(skip) << "the skip button shows from the third fail";

  Script("click UIManager/PanelContainer/InGamePanel/SkipButton");
  ASSERT_GE(RunUntil([&] { return IsOpen("RewardedPanel"); }, 2), 0);
  Script("click UIManager/PanelContainer/RewardedPanel/Box/WatchAdButton");
  Script("click UIManager/PanelContainer/RewardedPanel/Box/WatchAdButton");  // refused while the first wait runs
  ASSERT_GE(RunUntil([&] { return gm->GetCurrentLevelInChapter() == 1; }, 20), 0) << "the reward never came";
  Frames(120);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 1) << "one reward, one level";
  EXPECT_EQ(Stored("CurrentLevel"), 1);
  EXPECT_EQ(gm->GetFailCount(), 3);  // a skip hands the count on

  Script("key-down Up");
  WinToNextWithoutAScreen(2);
  EXPECT_EQ(gm->GetFailCount(), 0);
  EXPECT_EQ(Stored("CurrentLevel"), 2);

  // The chapter's last level: the complete screen, whose next goes to the next chapter.
  ASSERT_GE(RunUntil([&] { return IsOpen("LevelCompletePanel"); }, 20), 0);
  Script("key-up Up");
  Script("click UIManager/PanelContainer/LevelCompletePanel/NextButton");
  EXPECT_EQ(gm->GetCurrentChapter(), 1);
  EXPECT_EQ(Stored("CurrentChapter"), 1);

  Script("key-down Up");
  ASSERT_GE(RunUntil([&] { return IsOpen("LevelCompletePanel"); }, 20), 0);
  Script("key-up Up");
  Script("click UIManager/PanelContainer/LevelCompletePanel/NextButton");
  EXPECT_TRUE(log->Contains("Tüm chapter'lar bitti! Başa dönülüyor."));
  EXPECT_EQ(Stored("CurrentChapter"), 0);
  EXPECT_EQ(Stored("CurrentLevel"), 0);
  EXPECT_GE(RunUntil([&] { return InState(GameState::Playing); }, 5), 0);
}

TEST_F(EndToEnd, TheBackKeyClosesPopUpsButNeverTheScreensToGoOnFrom) {
  Frames(30);
  Script("key-press Escape");
  EXPECT_TRUE(IsOpen("MainPanel"));
  Script("click UIManager/PanelContainer/MainPanel/PlayButton");
  ASSERT_GE(RunUntil([&] { return InState(GameState::Playing) && IsOpen("ControlsPanel"); }, 5), 0);
  Script("key-press Escape");
  Frames(30);
  EXPECT_TRUE(IsOpen("ControlsPanel"));
  EXPECT_TRUE(IsOpen("InGamePanel"));
  Script("click UIManager/PanelContainer/InGamePanel/SettingsButton");
  ASSERT_GE(RunUntil([&] { return IsOpen("SettingsPanel"); }, 2), 0);
  Script("key-press Escape");
  Frames(30);
  EXPECT_FALSE(IsOpen("SettingsPanel"));
  EXPECT_TRUE(IsOpen("ControlsPanel"));
}

}  // namespace

namespace {

TEST_F(EndToEnd, TheOnScreenButtonsSteerThePlayer) {
  Frames(30);
  Script("click UIManager/PanelContainer/MainPanel/PlayButton");
  ASSERT_GE(RunUntil([&] { return InState(GameState::Playing) && IsOpen("ControlsPanel"); }, 5), 0);
  Object* player = engine->FindObjectByName("Player");
  const float z0 = player->transform().position().z;
  Script("pointer-down UIManager/PanelContainer/ControlsPanel/ForwardButton");
  Frames(30);
  Script("pointer-up UIManager/PanelContainer/ControlsPanel/ForwardButton");
  const float z1 = player->transform().position().z;
  EXPECT_GT(z1, z0 + 0.1f) << "holding forward runs";
  Frames(60);
  const float y0 = player->transform().position().y;
  Script("click UIManager/PanelContainer/ControlsPanel/JumpButton");
  Frames(10);
  EXPECT_GT(player->transform().position().y, y0 + 0.2f) << "the jump button jumps";
}

}  // namespace
