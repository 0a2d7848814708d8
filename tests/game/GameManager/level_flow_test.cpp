// The road of one level: start with the assembly, fail with the shatter and the fail screen
// 1.5 s later, retry, the win walk and the advance with the stored progress, the wrap after the
// last chapter, pending steps cancelled by a retry, a new start or the menu, a restart that
// rebuilds the level and lets what runs go on, and a win kept by every way out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameManager/GameManager.h"
#include "Player/ShatterSystem.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "support/fixture.h"

using namespace eng;
using GameUI::UIManager;

namespace {

class LevelFlowTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("prop.json", R"({"name": "Prop"})");
    WriteAsset("levels/l.json", R"({"name": "L", "children": [{"name": "Ground"}, {"name": "Area", "components": [
      {"type": "AreaPropSpawner", "propTemplate": "prop.json", "density": 1, "minSpacing": 0,
       "areaPoints": [[0, 0, 0], [2, 0, 0], [2, 0, 2], [0, 0, 2]]}]}]})");
    WriteAsset("c0.json", R"({"type": "ChapterData", "chapterName": "One", "levelTemplates": ["levels/l.json", "levels/l.json"]})");
    WriteAsset("c1.json", R"({"type": "ChapterData", "chapterName": "Two", "levelTemplates": ["levels/l.json"]})");
  }

  static std::string PanelJson(const std::string& type) {
    return R"({"name": ")" + type + R"(", "active": false, "components": [{"type": "UiRect"}, {"type": ")" + type +
           R"(", "openAnimation": "None", "closeAnimation": "None"}]})";
  }

  // The game scene: a player with a body, a collider and a set of pieces, the manager, and the
  // screens under the screen manager. Runs one frame (the manager's start-up).
  GameManager* Start(std::vector<std::pair<std::string, int>> stored = {}, bool pieces = true) {
    {
      KeyValueStore store(data.str());
      store.DeleteAll();
      for (auto& [k, v] : stored) store.SetInt(k, v);
      store.Save();
    }
    MakeEngine();
    engine->AddModule(std::make_unique<Input>(*engine));
    UiSystem::Of(*engine);
    engine->AddModule(std::make_unique<PhysicsWorld>());
    engine->AddModule(std::make_unique<TweenSystem>());
    engine->AddModule(std::make_unique<AudioModule>(std::make_unique<NullAudioBackend>()));
    std::string panels;
    for (const char* p : {"MainPanel", "ControlsPanel", "InGamePanel", "LevelFailPanel", "LevelCompletePanel"})
      panels += (panels.empty() ? "" : ", ") + PanelJson(p);
    std::string piecesJson = pieces ? R"(, {"id": 4, "name": "Pieces", "active": false, "components": [
        {"type": "ShatterSystem", "id": 5, "settings": {"maxDelay": 0, "minDuration": 0.2, "maxDuration": 0.2}}],
        "children": [{"name": "A", "position": [0, 1, 0]}, {"name": "B", "position": [0, 2, 0]}]})"
                                    : "";
    WriteAsset("game.json", R"({"objects": [
      {"id": 1, "name": "Player", "layer": 8, "position": [3, 3, 3], "components": [
        {"type": "Rigidbody", "mass": 1, "useGravity": false}, {"type": "BoxCollider"}],
       "children": [{"id": 2, "name": "Mesh"})" + piecesJson + R"(]},
      {"name": "GM", "components": [{"type": "GameManager", "player": 1, "playerMesh": 2,)" +
                                 (pieces ? R"( "shatterSystem": 5,)" : "") +
                                 R"( "playerStartPosition": [0, 1, 0], "obstacleLayer": [9], "winLayer": [10],
        "chapters": ["c0.json", "c1.json"]}]},
      {"name": "Gate", "position": [1, 0, 20]},
      {"name": "UI", "components": [{"type": "UiCanvas"}, {"type": "UIManager"}], "children": [)" +
                                 panels + "]}]}");
    engine->LoadSceneFileNow("game.json");
    engine->Step(1.f / 60);
    return GameManager::Instance();
  }

  // The names of the open screens, in sort order.
  std::vector<std::string> Open() {
    std::vector<std::string> out;
    for (auto* p : UIManager::Instance()->OpenPanels()) out.push_back(p->object().name());
    return out;
  }
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60)), 1.f / 60); }
  Object& Player() { return *engine->FindObjectByName("Player"); }
  Object& Mesh() { return Player().transform().Find("Mesh")->object(); }
  Object* Pieces() { return &Player().transform().Find("Pieces")->object(); }
  // Starts the level and runs the assembly to its end.
  void Play(GameManager* gm) {
    gm->StartGame();
    Run(0.5f);
    ASSERT_EQ(gm->CurrentState(), GameState::Playing);
  }
  void Win(GameManager* gm) { gm->OnPlayerWin(engine->FindObjectByName("Gate")->transform()); }
  using Names = std::vector<std::string>;
  // Ways of going on from a level, for the tables below.
  struct Way {
    const char* name;
    void (*go)(GameManager*);
  };
  static constexpr Way kRetry{"retry", [](GameManager* gm) { gm->RetryLevel(); }};
  static constexpr Way kRestart{"restart", [](GameManager* gm) { gm->RestartLevel(); }};
  static constexpr Way kStart{"start", [](GameManager* gm) { gm->StartGame(); }};
  static constexpr Way kMenu{"menu", [](GameManager* gm) { gm->GoToMainMenu(); }};
  static constexpr Way kNext{"next level", [](GameManager* gm) { gm->NextLevel(); }};
  // Live objects named `name` that are not on their way out.
  int Live(const std::string& name) {
    int n = 0;
    engine->ForEachObject(true, [&](Object& o) {
      n += o.name() == name && !o.destroyRequested();
      return true;
    });
    return n;
  }
};

TEST_F(LevelFlowTest, StartUpOpensTheMainMenu) {
  GameManager* gm = Start();
  EXPECT_EQ(gm->CurrentState(), GameState::Menu);
  EXPECT_EQ(Open(), Names{"MainPanel"});
}

TEST_F(LevelFlowTest, StartAssemblesThePiecesThenPlays) {
  GameManager* gm = Start();
  gm->StartGame();
  EXPECT_EQ(Open(), (Names{"ControlsPanel", "InGamePanel"}));
  EXPECT_EQ(gm->CurrentState(), GameState::Menu);  // kept while the pieces fly together
  EXPECT_FALSE(Mesh().activeSelf());
  EXPECT_TRUE(Pieces()->activeSelf());
  EXPECT_TRUE(Player().GetComponent<Rigidbody>()->isKinematic());
  EXPECT_EQ(Player().transform().position(), glm::vec3(0, 1, 0));
  EXPECT_TRUE(engine->FindObjectByName("Chapter0_Level0"));
  Run(0.5f);
  EXPECT_EQ(gm->CurrentState(), GameState::Playing);
  EXPECT_TRUE(Mesh().activeSelf());
  EXPECT_FALSE(Pieces()->activeSelf());
  EXPECT_FALSE(Player().GetComponent<Rigidbody>()->isKinematic());
}

TEST_F(LevelFlowTest, ALevelsPropAreasAreScatteredWheneverItIsBuilt) {
  GameManager* gm = Start();
  auto props = [&] {
    int n = 0;
    engine->ForEachObject(true, [&](Object& o) {
      n += o.name().rfind("Prop", 0) == 0 && !o.destroyRequested();
      return true;
    });
    return n;
  };
  EXPECT_EQ(props(), 4);  // built behind the menu
  Play(gm);
  gm->OnPlayerHitObstacle();
  gm->RetryLevel();  // a fresh copy of the level, scattered again
  Frames(1);
  EXPECT_EQ(props(), 4);
}

// A retry or restart keeps the level's scenery where it stood; a new start or the next level
// scatters it anew.
TEST_F(LevelFlowTest, ARetryKeepsTheSceneryAndANewStartScattersAnew) {
  WriteAsset("levels/l.json", R"({"name": "L", "children": [{"name": "Area", "components": [
    {"type": "AreaPropSpawner", "propTemplate": "prop.json", "density": 0.2, "minSpacing": 0.5,
     "areaPoints": [[0, 0, 0], [10, 0, 0], [10, 0, 10], [0, 0, 10]]}]}]})");
  // Every live copy's place, size and heading, in the order they were placed.
  auto scenery = [&] {
    std::vector<float> out;
    engine->ForEachObject(true, [&](Object& o) {
      if (o.name() != "Prop" || o.destroyRequested()) return true;
      const Transform& t = o.transform();
      for (glm::vec3 v : {t.position(), t.localScale(), t.eulerAngles()})
        out.insert(out.end(), {v.x, v.y, v.z});
      return true;
    });
    return out;
  };
  for (auto [c, same] : std::initializer_list<std::pair<Way, bool>>{
           {kRetry, true}, {kRestart, true}, {kStart, false}, {kNext, false}}) {
    SCOPED_TRACE(c.name);
    GameManager* gm = Start();
    Play(gm);
    const std::vector<float> before = scenery();
    ASSERT_EQ(before.size(), 20u * 9);
    gm->OnPlayerHitObstacle();
    Run(1.6f);
    c.go(gm);
    Run(0.5f);
    const std::vector<float> after = scenery();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after == before, same);
    // A second retry still finds the same scenery.
    if (same) {
      gm->RetryLevel();
      Run(0.1f);
      EXPECT_EQ(scenery(), before);
    }
  }
}

TEST_F(LevelFlowTest, WithoutPiecesTheStartIsImmediate) {
  GameManager* gm = Start({}, false);
  gm->StartGame();
  EXPECT_EQ(gm->CurrentState(), GameState::Playing);
  EXPECT_TRUE(Mesh().activeSelf());
}

TEST_F(LevelFlowTest, FailShattersAndOpensTheFailScreenAfterOneAndAHalfSeconds) {
  GameManager* gm = Start();
  Play(gm);
  gm->OnPlayerHitObstacle();
  gm->OnPlayerHitObstacle();  // a second contact in the same step
  EXPECT_EQ(gm->CurrentState(), GameState::GameOver);
  EXPECT_EQ(gm->GetFailCount(), 1);
  EXPECT_EQ(gm->GetTotalFailCount(), 1);
  EXPECT_TRUE(log->Contains("Sound Fail not found!"));
  EXPECT_FALSE(Mesh().activeSelf());
  EXPECT_TRUE(Pieces()->activeSelf());
  Run(1.4f);
  EXPECT_EQ(Open(), (Names{"ControlsPanel", "InGamePanel"}));
  Run(0.15f);
  EXPECT_EQ(Open(), Names{"LevelFailPanel"});
}

TEST_F(LevelFlowTest, RetryReassemblesAndCountsStay) {
  GameManager* gm = Start();
  Play(gm);
  gm->OnPlayerHitObstacle();
  Run(1.6f);
  gm->RetryLevel();
  EXPECT_EQ(gm->CurrentState(), GameState::GameOver);  // during the assembly
  Run(0.5f);
  EXPECT_EQ(gm->CurrentState(), GameState::Playing);
  EXPECT_EQ(Open(), (Names{"ControlsPanel", "InGamePanel"}));
  EXPECT_EQ(gm->GetFailCount(), 1);
  EXPECT_TRUE(Mesh().activeSelf());
}

TEST_F(LevelFlowTest, ThreeFailsAllowASkipThatKeepsTheCountAndAWinClearsIt) {
  GameManager* gm = Start();
  Play(gm);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(gm->CanSkipLevel());
    gm->OnPlayerHitObstacle();
    Run(1.6f);
    gm->RetryLevel();
    Run(0.5f);
  }
  EXPECT_TRUE(gm->CanSkipLevel());
  gm->SkipLevel();
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 1);
  EXPECT_EQ(gm->CurrentState(), GameState::Playing);  // stays Playing while assembling
  Run(0.5f);
  EXPECT_EQ(gm->GetFailCount(), 3);
  Win(gm);
  EXPECT_EQ(gm->GetFailCount(), 0);
  EXPECT_EQ(gm->GetTotalFailCount(), 3);
}

TEST_F(LevelFlowTest, WinWalksThroughTheGateAndStartsTheNextLevel) {
  GameManager* gm = Start();
  Play(gm);
  Player().transform().SetPosition({2.5f, 4, 17});
  Win(gm);
  Win(gm);  // ignored: no longer Playing
  EXPECT_EQ(gm->CurrentState(), GameState::Win);
  Run(0.8f);
  glm::vec3 p = Player().transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 1, 1e-4);  // the start height
  EXPECT_NEAR(p.z, 23, 1e-4);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 0);
  Run(0.35f);  // completes at 1.1 s: the interstitial (none here) and the next level
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 1);
  EXPECT_EQ(Open(), (Names{"ControlsPanel", "InGamePanel"}));
  KeyValueStore reread(data.str());
  EXPECT_EQ(reread.GetInt("CurrentLevel"), 1);
}

TEST_F(LevelFlowTest, ChapterEndOpensTheCompleteScreenAndTheLastChapterWraps) {
  GameManager* gm = Start({{"CurrentChapter", 1}});
  Play(gm);
  Win(gm);
  Run(1.2f);
  EXPECT_EQ(Open(), Names{"LevelCompletePanel"});
  EXPECT_EQ(gm->GetCurrentChapter(), 1);
  gm->NextLevel();
  EXPECT_TRUE(log->Contains("Tüm chapter'lar bitti! Başa dönülüyor."));
  EXPECT_EQ(gm->GetCurrentChapter(), 0);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 0);
  KeyValueStore reread(data.str());
  EXPECT_EQ(reread.GetInt("CurrentChapter", -1), 0);
  EXPECT_EQ(reread.GetInt("CurrentLevel", -1), 0);
  Run(0.5f);
  EXPECT_EQ(gm->CurrentState(), GameState::Playing);
}

TEST_F(LevelFlowTest, ChapterLastLevelAdvancesToTheNextChapter) {
  GameManager* gm = Start({{"CurrentLevel", 1}});
  Play(gm);
  Win(gm);
  Run(1.2f);
  gm->NextLevel();
  EXPECT_EQ(gm->GetCurrentChapter(), 1);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 0);
  EXPECT_FALSE(log->Contains("Tüm chapter'lar bitti!"));
}

// Every way of leaving a level cancels the fail screen's wait and the win walk.
TEST_F(LevelFlowTest, LeavingALevelCancelsItsPendingSteps) {
  for (const Way& c : {kRetry, kStart, kMenu}) {
    SCOPED_TRACE(c.name);
    // During the fail wait.
    GameManager* gm = Start();
    Play(gm);
    gm->OnPlayerHitObstacle();
    Run(0.5f);
    c.go(gm);
    Run(2.f);
    for (const std::string& n : Open()) EXPECT_NE(n, "LevelFailPanel");
    // During the win walk.
    gm = Start();
    Play(gm);
    Win(gm);
    Run(0.5f);
    c.go(gm);
    const glm::vec3 left = Player().transform().position();  // the start, or where the menu found it
    Run(2.f);
    // The level was won: the menu offers the one after it, but nothing started it.
    const bool menu = std::string(c.name) == "menu";
    EXPECT_EQ(gm->GetCurrentLevelInChapter(), menu ? 1 : 0) << "advanced past the level left";
    EXPECT_EQ(Live("Chapter0_Level1"), 0) << "the next level was started";
    if (menu) {
      EXPECT_EQ(gm->CurrentState(), GameState::Menu);
    }
    EXPECT_EQ(Player().transform().position(), left) << "the walk went on";
  }
}

// RestartLevel rebuilds the level and puts the player back at the start, and leaves alone what
// runs: whatever the moment, the game goes on to where it can be played.
TEST_F(LevelFlowTest, ARestartRebuildsTheLevelAndPutsThePlayerBackWhateverRuns) {
  struct Moment {
    const char* name;
    std::function<void(GameManager*)> reach;
    GameState state;      // kept by the restart
    Names afterwards;     // the screens 1.6 s later
    GameState settled;    // the state then
    int level;            // the level then
  };
  const Moment moments[] = {
      {"menu", [](GameManager*) {}, GameState::Menu, {"MainPanel"}, GameState::Menu, 0},
      {"assembly", [](GameManager* gm) { gm->StartGame(); }, GameState::Menu, {"ControlsPanel", "InGamePanel"},
       GameState::Playing, 0},
      {"playing", [this](GameManager* gm) { Play(gm); }, GameState::Playing, {"ControlsPanel", "InGamePanel"},
       GameState::Playing, 0},
      {"fail wait",
       [this](GameManager* gm) {
         Play(gm);
         gm->OnPlayerHitObstacle();
         Run(0.5f);
       },
       GameState::GameOver, {"LevelFailPanel"}, GameState::GameOver, 0},
      {"win walk",
       [this](GameManager* gm) {
         Play(gm);
         Win(gm);
         Run(0.5f);
       },
       GameState::Win, {"ControlsPanel", "InGamePanel"}, GameState::Playing, 1},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    GameManager* gm = Start();
    m.reach(gm);
    const Ref<Object> before(gm->currentLevel());
    Player().transform().SetPosition({2, 5, 9});
    gm->RestartLevel();
    EXPECT_EQ(gm->CurrentState(), m.state);
    if (m.state != GameState::Win) {  // the walk moves the player on
      EXPECT_EQ(Player().transform().position(), glm::vec3(0, 1, 0));
    }
    Frames(1);
    EXPECT_FALSE(before) << "the level was not rebuilt";
    EXPECT_EQ(Live("Chapter0_Level0"), 1);
    Run(1.6f);
    EXPECT_EQ(Open(), m.afterwards);
    EXPECT_EQ(gm->CurrentState(), m.settled);
    EXPECT_EQ(gm->GetCurrentLevelInChapter(), m.level);
  }
}

// From the moment a level is won the store holds the level after it; the win's own frame writes
// nothing to disk, and the first pause, focus loss, end of the game or return to the menu does.
TEST_F(LevelFlowTest, AWinIsStoredAtOnceAndWrittenByTheFirstWayOut) {
  struct Case {
    const char* way;
    int chapter, level;          // the level won
    int wantChapter, wantLevel;  // stored, and offered by the menu
    void (*leave)(Engine&, GameManager*);
  };
  const Case cases[] = {
      {"pause", 0, 0, 0, 1, [](Engine& e, GameManager*) { e.SetPaused(true); }},
      {"focus loss", 0, 1, 1, 0, [](Engine& e, GameManager*) { e.SetFocused(false); }},
      {"end", 1, 0, 0, 0, [](Engine& e, GameManager*) { e.DestroyImmediate(&GameManager::Instance()->object()); }},
      {"home", 0, 1, 1, 0, [](Engine&, GameManager* gm) { gm->GoToMainMenu(); }},
      {"home after the last chapter", 1, 0, 0, 0, [](Engine&, GameManager* gm) { gm->GoToMainMenu(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    GameManager* gm = Start({{"CurrentChapter", c.chapter}, {"CurrentLevel", c.level}});
    Play(gm);
    Win(gm);
    EXPECT_EQ(engine->store().GetInt("CurrentChapter", -1), c.wantChapter);
    EXPECT_EQ(engine->store().GetInt("CurrentLevel", -1), c.wantLevel);
    EXPECT_EQ(KeyValueStore(data.str()).GetInt("CurrentLevel", -1), c.level) << "written in the win's frame";
    log->Clear();
    c.leave(*engine, gm);
    KeyValueStore reread(data.str());
    EXPECT_EQ(reread.GetInt("CurrentChapter", -1), c.wantChapter);
    EXPECT_EQ(reread.GetInt("CurrentLevel", -1), c.wantLevel);
    if (std::string(c.way).rfind("home", 0) != 0) continue;
    EXPECT_EQ(gm->GetCurrentChapter(), c.wantChapter) << "the menu offers the level won again";
    EXPECT_EQ(gm->GetCurrentLevelInChapter(), c.wantLevel);
    EXPECT_EQ(log->Contains("Tüm chapter'lar bitti! Başa dönülüyor."), c.chapter == 1);
    gm->StartGame();
    EXPECT_EQ(Live(Format("Chapter{0}_Level{1}", c.wantChapter, c.wantLevel)), 1);
  }
}

// A restart or retry of a won level keeps it passed: the store still holds the level after it,
// and the menu offers that one.
TEST_F(LevelFlowTest, ARetryOfAWonLevelKeepsItPassed) {
  GameManager* gm = Start({{"CurrentLevel", 1}});
  Play(gm);
  Win(gm);
  Run(1.2f);  // the complete screen
  gm->RetryLevel();
  Run(0.5f);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 1);
  gm->OnPlayerHitObstacle();
  Run(1.6f);
  gm->GoToMainMenu();
  EXPECT_EQ(gm->GetCurrentChapter(), 1);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 0);
  EXPECT_EQ(KeyValueStore(data.str()).GetInt("CurrentChapter", -1), 1);
  // Once taken, a later return to the menu leaves the progress where it is.
  Play(gm);
  gm->GoToMainMenu();
  EXPECT_EQ(gm->GetCurrentChapter(), 1);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 0);
}

// A trap that spawns a copy at the top of the scene (and a copy that spawns one of its own):
// whatever the attempt left goes with the level when it is rebuilt or left for the next one.
TEST_F(LevelFlowTest, CopiesSpawnedByALevelsTrapsGoWithTheLevel) {
  WriteAsset("rubble.json", R"({"name": "Rubble", "components": [{"type": "SceneObjectAction",
    "actionType": "Instantiate", "templateToSpawn": "dust.json"}]})");
  WriteAsset("dust.json", R"({"name": "Dust"})");
  WriteAsset("levels/l.json", R"({"name": "L", "children": [{"name": "Drop", "components": [
    {"type": "SceneObjectAction", "actionType": "Instantiate", "templateToSpawn": "rubble.json",
     "startTriggered": true}]}]})");
  for (const Way& c : {kRetry, kRestart, kNext}) {
    SCOPED_TRACE(c.name);
    GameManager* gm = Start();
    Play(gm);
    ASSERT_EQ(Live("Rubble"), 1);
    ASSERT_EQ(Live("Dust"), 1);
    EXPECT_EQ(engine->FindObjectByName("Rubble")->parent(), nullptr);  // placed at the top
    gm->OnPlayerHitObstacle();
    Run(0.5f);
    c.go(gm);
    Run(0.5f);
    EXPECT_EQ(Live("Rubble"), 1) << "only the new attempt's copy";
    EXPECT_EQ(Live("Dust"), 1);
  }
}

TEST_F(LevelFlowTest, MenuShowsTheMeshAndSwitchesPhysicsOn) {
  GameManager* gm = Start();
  Play(gm);
  gm->OnPlayerHitObstacle();
  Run(1.6f);
  gm->GoToMainMenu();
  EXPECT_EQ(gm->CurrentState(), GameState::Menu);
  EXPECT_EQ(Open(), Names{"MainPanel"});
  EXPECT_TRUE(Mesh().activeSelf());
  EXPECT_FALSE(Pieces()->activeSelf());
  EXPECT_FALSE(Player().GetComponent<Rigidbody>()->isKinematic());
}

}  // namespace
