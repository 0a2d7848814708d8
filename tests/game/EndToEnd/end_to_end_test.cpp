// The whole game headless, driven by scripted clicks and keys through the input module: play,
// fail, the fail screen, retries, the skip offer and its reward, wins with the next level
// started at once, the complete screen after a chapter's last level, and the wrap after the
// last chapter. The game scene is the real one, with two small test chapters.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameManager/GameManager.h"
#include "Player/ShatterSystem.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "engine/ads/ad_network.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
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
    Boot();
  }

  // A fresh run of the game scene on the same assets and data folder, one frame in.
  void Boot() {
    AppOptions options;
    options.headless = true;
    MakeGameEngine(options, assets.str());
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

  Object& Player() { return *engine->FindObjectByName("Player"); }
  ShatterSystem& Pieces() {
    return *Player().transform().Find("Pieces")->object().GetComponent<ShatterSystem>();
  }
  bool AdUp() {
    AdNetwork* network = engine->GetModule<AdNetwork>();
    return network && network->fullScreenUp();
  }
  // The parts of the intact character that the renderer draws this frame (it draws every live
  // mesh renderer in view).
  int DrawnBodyParts() {
    Object& mesh = Player().transform().Find("Mesh")->object();
    int n = 0;
    for (MeshRenderer* r : LiveList<MeshRenderer>::All()) n += r->transform().IsChildOf(mesh.transform());
    return n;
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

namespace {

// RestartLevel (a designer may bind it to any button) at every moment of a level: the level is
// built afresh at once with the player back at its start, and whatever ran goes on, so the game
// always comes back to play with the character whole and the controls live: by itself, or through
// the one screen that follows a fail (its RETRY). A win goes on to the next level.
TEST_F(EndToEnd, ARestartAtAnyMomentRebuildsTheLevelAndComesBackToPlay) {
  struct Case {
    const char* moment;
    int level;  // 0: the wall, 1: the goal
    std::function<bool()> reached;
    bool retry;      // the fail screen follows, and its RETRY is pressed
    int playedLevel;  // the level then played
  };
  const Case cases[] = {
      {"assembly", 0, [this] { return InState(GameState::Menu) && Pieces().IsAnimating(); }, false, 0},
      {"playing", 0, [this] { return InState(GameState::Playing); }, false, 0},
      {"fail wait", 0, [this] { return InState(GameState::GameOver) && !IsOpen("LevelFailPanel"); }, true, 0},
      {"fail screen", 0, [this] { return IsOpen("LevelFailPanel"); }, true, 0},
      {"win walk", 1, [this] { return InState(GameState::Win) && !AdUp(); }, false, 2},
      {"interstitial", 1, [this] { return InState(GameState::Win) && AdUp(); }, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    Boot();
    const glm::vec3 start = Player().transform().position();
    gm->LoadChapterLevel(0, c.level);
    Frames(90);  // the advertisements load meanwhile
    Script("click UIManager/PanelContainer/MainPanel/PlayButton");
    if (std::string(c.moment) != "assembly") Script("key-down Up");
    ASSERT_GE(RunUntil(c.reached, 15), 0) << "the moment never came";
    const Ref<Object> attempt(gm->currentLevel());
    const GameState state = gm->CurrentState();
    gm->RestartLevel();
    EXPECT_EQ(gm->CurrentState(), state);
    if (state != GameState::Win) {  // the win walk moves the player on
      EXPECT_EQ(Player().transform().position(), start);
    }
    Script("key-up Up");
    EXPECT_FALSE(attempt) << "the level was not rebuilt";
    if (c.retry) {
      ASSERT_GE(RunUntil([&] { return IsOpen("LevelFailPanel"); }, 3), 0) << "no fail screen after the fail";
      Script("click UIManager/PanelContainer/LevelFailPanel/RetryButton");
    }
    ASSERT_GE(RunUntil([&] { return InState(GameState::Playing) && IsOpen("ControlsPanel"); }, 10), 0)
        << "never back in play";
    Frames(2);
    EXPECT_EQ(gm->GetCurrentLevelInChapter(), c.playedLevel);
    EXPECT_EQ(Pieces().State(), ShatterState::Assembled);
    EXPECT_FALSE(Pieces().object().activeSelf());
    EXPECT_EQ(DrawnBodyParts(), 10) << "the character is not drawn whole";
    EXPECT_FALSE(Player().GetComponent<Rigidbody>()->isKinematic());
    EXPECT_GE(RunUntil([&] { return IsOpen("ControlsPanel") && IsOpen("InGamePanel"); }, 2), 0);
    // The controls are live, and nothing left over from the moment fires later.
    const float z0 = Player().transform().position().z;
    Script("key-down Up");
    Frames(20);
    Script("key-up Up");
    EXPECT_GT(Player().transform().position().z, z0 + 0.1f) << "the controls are dead";
    Frames(6 * 60);
    EXPECT_EQ(gm->GetCurrentLevelInChapter(), c.playedLevel) << "a pending win went on";
    EXPECT_FALSE(IsOpen("LevelFailPanel")) << "a pending fail screen opened";
  }
}

// RESTART on the settings screen during the wait before the fail screen: its interstitial shows,
// then the level restarts; the fail screen never opens.
TEST_F(EndToEnd, ASettingsRestartDuringTheFailWaitReplacesTheFailScreen) {
  Frames(90);  // the advertisements load meanwhile
  Script("click UIManager/PanelContainer/MainPanel/PlayButton");
  Script("key-down Up");
  ASSERT_GE(RunUntil([&] { return InState(GameState::GameOver); }, 10), 0) << "the wall was never hit";
  Script("key-up Up");
  Script("click UIManager/PanelContainer/InGamePanel/SettingsButton");
  ASSERT_GE(RunUntil([&] { return IsOpen("SettingsPanel"); }, 1), 0);
  Script("click UIManager/PanelContainer/SettingsPanel/Box/RestartButton");
  ASSERT_GE(RunUntil([&] { return AdUp(); }, 1), 0) << "no interstitial before the restart";
  bool failScreen = false;
  EXPECT_GE(RunUntil([&] { return InState(GameState::Playing); }, 15,
                     [&] { failScreen = failScreen || IsOpen("LevelFailPanel"); }),
            0);
  EXPECT_FALSE(failScreen) << "the fail screen opened over the restart";
  Frames(3 * 60);
  EXPECT_FALSE(IsOpen("LevelFailPanel"));
  EXPECT_TRUE(IsOpen("ControlsPanel"));
}

}  // namespace

namespace {

// Counts the program's writes of prefs.json in the data folder (each one renames a whole new file
// into place).
class PrefsWrites {
 public:
  explicit PrefsWrites(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO);
  }
  ~PrefsWrites() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The writes since the last call.
  int Take() {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        n += e->len > 0 && std::string(e->name) == "prefs.json";
        p += sizeof(inotify_event) + e->len;
      }
    }
    return n;
  }

 private:
  int fd_;
};

// Counts the levels built: it sits on the root of every test level.
class LevelBuilt : public Component {
 public:
  static void Reflect(TypeBuilder<LevelBuilt>&) {}
  static inline int count = 0;

 protected:
  void OnCreate() override { ++count; }
};

// From the moment a level is won, every way out of the game keeps the level after it stored: the
// program's end (a quit, a closed window, a signal, the end of --seconds: the engine is freed), the
// settings screen's QUIT, a pause or a focus loss that the system may end the game after, and the
// chapter complete screen's HOME; during the win walk, while its interstitial shows and on the
// complete screen. The end writes the stored progress once at most and starts nothing, and the
// next start offers the level after the one won.
TEST_F(EndToEnd, AWonLevelIsKeptByEveryWayOutOfTheGame) {
  Registry::Get().Register<LevelBuilt>("E2ELevelBuilt");
  for (const char* level : {"e2e/trap.json", "e2e/goal.json"}) {
    const fs::path path = assets.path() / level;
    nlohmann::json t = nlohmann::json::parse(std::ifstream(path));
    t["components"] = {{{"type", "E2ELevelBuilt"}}};
    std::ofstream(path) << t.dump(1);
  }
  struct Moment {
    const char* name;
    int chapter, level;          // the level won
    int wantChapter, wantLevel;  // the level after it
    std::function<bool()> reached;
    bool settings;  // the settings button is there to press
    bool home;      // a HOME button is there to press
  };
  auto walk = [this] { return InState(GameState::Win) && !AdUp(); };
  auto ad = [this] { return InState(GameState::Win) && AdUp(); };
  auto complete = [this] { return IsOpen("LevelCompletePanel"); };
  const Moment moments[] = {
      {"win walk", 0, 1, 0, 2, walk, true, false},
      {"interstitial", 0, 1, 0, 2, ad, false, false},
      {"chapter's last win walk", 0, 2, 1, 0, walk, true, false},
      {"chapter's last interstitial", 0, 2, 1, 0, ad, false, false},
      {"complete screen", 0, 2, 1, 0, complete, true, true},
      {"last chapter's complete screen", 1, 0, 0, 0, complete, true, true},
  };
  enum Way { End, QuitButton, Pause, FocusLoss, Home };
  const std::pair<Way, const char*> ways[] = {
      {End, "end"}, {QuitButton, "settings QUIT"}, {Pause, "pause"}, {FocusLoss, "focus loss"}, {Home, "HOME"}};
  for (const Moment& m : moments) {
    for (const auto& [way, wayName] : ways) {
      if ((way == QuitButton && !m.settings) || (way == Home && !m.home)) continue;
      SCOPED_TRACE(std::string(m.name) + ", " + wayName);
      Boot();
      gm->LoadChapterLevel(m.chapter, m.level);
      Frames(90);  // the advertisements load meanwhile
      Script("click UIManager/PanelContainer/MainPanel/PlayButton");
      Script("key-down Up");
      ASSERT_GE(RunUntil(m.reached, 15), 0) << "the moment never came";
      PrefsWrites writes(data.str());
      ASSERT_TRUE(writes.ok());
      const std::string panel = IsOpen("LevelCompletePanel") ? "LevelCompletePanel" : "InGamePanel";
      switch (way) {
        case End:
          break;
        case QuitButton:
          Script("click UIManager/PanelContainer/" + panel + "/SettingsButton");
          Script("click UIManager/PanelContainer/SettingsPanel/Box/QuitButton");
          EXPECT_TRUE(engine->quitRequested()) << "QUIT did not quit";
          break;
        case Pause:
          engine->SetPaused(true);
          break;
        case FocusLoss:
          engine->SetFocused(false);
          break;
        case Home:
          Script("click UIManager/PanelContainer/LevelCompletePanel/HomeButton");
          EXPECT_TRUE(IsOpen("MainPanel") || RunUntil([&] { return IsOpen("MainPanel"); }, 1) >= 0);
          EXPECT_EQ(gm->GetCurrentChapter(), m.wantChapter) << "the menu offers another chapter";
          EXPECT_EQ(gm->GetCurrentLevelInChapter(), m.wantLevel);
          break;
      }
      // What a kill now would leave.
      if (way != End && way != QuitButton) {
        EXPECT_EQ(Stored("CurrentChapter"), m.wantChapter);
        EXPECT_EQ(Stored("CurrentLevel"), m.wantLevel);
      }
      const int writtenBefore = writes.Take();
      const int builtBefore = LevelBuilt::count;
      engine.reset();  // the program's end
      input = nullptr;
      gm = nullptr;
      EXPECT_EQ(LevelBuilt::count, builtBefore) << "a level was started during the teardown";
      EXPECT_LE(writtenBefore + writes.Take(), 1) << "the progress was written more than once";
      EXPECT_EQ(Stored("CurrentChapter"), m.wantChapter);
      EXPECT_EQ(Stored("CurrentLevel"), m.wantLevel);
      // The next start offers the level after the one won.
      Boot();
      EXPECT_EQ(gm->GetCurrentChapter(), m.wantChapter);
      EXPECT_EQ(gm->GetCurrentLevelInChapter(), m.wantLevel);
    }
  }
}

}  // namespace
