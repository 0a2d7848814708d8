// The game manager's start-up: stored progress clamped to the chapters, the sound switches on
// the mixer, the level built from its template and the player put at its start.
#include <gtest/gtest.h>

#include "GameManager/GameManager.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Each test stores progress values, starts an engine on a generated scene with a GameManager, and
// checks what the manager made of the values. SetUp provides three chapters with two, no and one
// level, so the limit on the level index differs by chapter. Start holds the part that depends on
// order: the values are saved before the engine is made, and the scene is loaded before the single
// frame that builds the level. Tests then read the result, or go on from it to restart, load
// another level or add a second manager.
class GameManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("levels/a.json", R"({"name": "A", "position": [0, 0, 5], "children": [{"name": "Ground"}]})");
    WriteAsset("levels/b.json", R"({"name": "B"})");
    WriteAsset("c0.json", R"({"type": "ChapterData", "chapterName": "One", "levelTemplates": ["levels/a.json", "levels/b.json"]})");
    WriteAsset("c1.json", R"({"type": "ChapterData", "chapterName": "Two", "levelTemplates": []})");
    WriteAsset("c2.json", R"({"type": "ChapterData", "chapterName": "Three", "levelTemplates": ["levels/b.json"]})");
    WriteAsset("mixer.json", R"({"type": "AudioMixer", "parameters": [{"name": "MusicVolume"}, {"name": "SFXVolume"}]})");
  }
  // Builds the game scene with the given chapter list and stored values, and runs one frame.
  GameManager* Start(const std::string& chapters, std::vector<std::pair<std::string, int>> stored = {}) {
    {
      KeyValueStore store(data.str());
      // Start can run several times in one test on the same data directory, so the values of the
      // round before are removed; a key that is not in the list is then really absent.
      store.DeleteAll();
      for (auto& [k, v] : stored) store.SetInt(k, v);
      store.Save();
    }
    MakeEngine();
    // The player is placed at (3, 3, 3), away from playerStartPosition, so finding it at (0, 1, 0)
    // later proves that the manager moved it.
    WriteAsset("game.json", R"({"objects": [
      {"id": 1, "name": "Player", "position": [3, 3, 3]},
      {"name": "GM", "components": [{"type": "GameManager", "player": 1, "playerStartPosition": [0, 1, 0],
        "audioMixer": "mixer.json", "obstacleLayer": [9], "winLayer": 1024, "chapters": )" +
                               chapters + "}]}]}");
    engine->LoadSceneFileNow("game.json");
    engine->Step(1.f / 60);
    return GameManager::Instance();
  }
  float Db(const char* param) {
    // 123 is neither of the values the tests expect, 0 and -80, so a parameter that GetFloat
    // leaves unset fails the comparison.
    float v = 123;
    engine->assets().Load<AudioMixer>("mixer.json")->GetFloat(param, v);
    return v;
  }
};

TEST_F(GameManagerTest, StartUpBuildsStoredLevelBehindTheMenu) {
  GameManager* gm = Start(R"(["c0.json"])", {{"CurrentLevel", 1}});
  ASSERT_TRUE(gm);
  EXPECT_EQ(gm->CurrentState(), GameState::Menu);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 1);
  // The level is found under a name made from its chapter and level index, not under its
  // template's own name, B.
  EXPECT_TRUE(engine->FindObjectByName("Chapter0_Level1"));
  EXPECT_EQ(engine->FindObjectByName("Player")->transform().position(), glm::vec3(0, 1, 0));
  EXPECT_EQ(engine->time().targetFrameRate, 60);
  EXPECT_EQ(gm->GetCurrentChapterName(), "One");
  EXPECT_EQ(gm->GetCurrentChapterLevelCount(), 2);
}

struct ClampCase {
  int chapter, level;
  int wantChapter, wantLevel;
};

TEST_F(GameManagerTest, StoredIndicesAreClampedToTheChaptersWithAWarningEach) {
  // The level is held to the chapter already clamped: {-3, 5} becomes chapter 0, whose two levels
  // hold 5 to 1, and gives two warnings. {1, 3} falls to level 0 because chapter 1 has no levels,
  // and {1, 0} changes nothing, so no clamp warning is due.
  const ClampCase cases[] = {{7, 0, 2, 0},  {0, -4, 0, 0}, {0, 9, 0, 1},          {-3, 5, 0, 1},
                             {1, 3, 1, 0},  {0, -5, 0, 0}, {2147483647, 0, 2, 0}, {1, 0, 1, 0}};
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chapter << "/" << c.level);
    log->Clear();
    GameManager* gm = Start(R"(["c0.json", "c1.json", "c2.json"])",
                            {{"CurrentChapter", c.chapter}, {"CurrentLevel", c.level}});
    EXPECT_EQ(gm->GetCurrentChapter(), c.wantChapter);
    EXPECT_EQ(gm->GetCurrentLevelInChapter(), c.wantLevel);
    // One warning per stored value that was held, naming the key and the value.
    int warned = 0;
    // rfind from position 0 matches only at the start of a line, so other messages, such as the
    // one for a missing level template, are not counted.
    for (const auto& l : log->lines()) warned += l.text.rfind("Kayıtlı ", 0) == 0;
    EXPECT_EQ(warned, (c.chapter != c.wantChapter) + (c.level != c.wantLevel));
    if (c.chapter != c.wantChapter) {
      EXPECT_TRUE(log->Contains(eng::Format(
          "Kayıtlı \"CurrentChapter\" değeri {0}, 0..2 aralığının dışında; {1} kullanılıyor.", c.chapter,
          c.wantChapter)));
    }
    if (c.level != c.wantLevel) {
      // Only the start of the message is compared, because the upper limit that follows depends on
      // the chapter.
      EXPECT_TRUE(log->Contains(eng::Format("Kayıtlı \"CurrentLevel\" değeri {0}, 0..", c.level)));
    }
  }
}

TEST_F(GameManagerTest, EmptyLevelListAndEmptyChapterListWarn) {
  // The stored level 2 is held to 0 before the build is tried, which is why the message names
  // level 0.
  Start(R"(["c0.json", "c1.json"])", {{"CurrentChapter", 1}, {"CurrentLevel", 2}});
  EXPECT_TRUE(log->Contains("Level kalip bulunamadı! Chapter: 1, Level: 0"));
  EXPECT_FALSE(engine->FindObjectByName("Chapter1_Level0"));

  log->Clear();
  // With no chapters there is no range to hold the indices to, and the getters must still answer
  // without an entry to read.
  GameManager* gm = Start("[]", {{"CurrentChapter", 5}, {"CurrentLevel", -2}});
  EXPECT_TRUE(log->Contains("Chapter listesi boş!"));
  EXPECT_EQ(gm->GetCurrentChapter(), 5);  // kept as stored
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), -2);
  EXPECT_EQ(gm->GetCurrentChapterLevelCount(), 0);
  EXPECT_EQ(gm->GetCurrentChapterName(), "");
}

TEST_F(GameManagerTest, OnlyAStoredOneSwitchesSoundOn) {
  // Music varies while the effects switch stays at 1, so a mix-up of the two settings would show
  // as a wrong SFXVolume.
  const std::pair<int, float> cases[] = {{1, 0.f}, {0, -80.f}, {2, -80.f}, {-1, -80.f}};
  for (auto [stored, db] : cases) {
    SCOPED_TRACE(stored);
    Start(R"(["c0.json"])", {{"MusicEnabled", stored}, {"SFXEnabled", 1}});
    EXPECT_EQ(Db("MusicVolume"), db);
    EXPECT_EQ(Db("SFXVolume"), 0.f);
  }
  Start(R"(["c0.json"])");  // nothing stored: both on
  EXPECT_EQ(Db("MusicVolume"), 0.f);
}

TEST_F(GameManagerTest, BuildingTwiceInOneFrameLeavesOneInstance) {
  GameManager* gm = Start(R"(["c0.json"])");
  // Both restarts come before the next frame, so the second has to replace a level built in that
  // same frame.
  gm->RestartLevel();
  gm->RestartLevel();
  engine->Step(1.f / 60);
  int count = 0;
  engine->ForEachObject(true, [&](Object& o) {
    count += o.name() == "Chapter0_Level0";
    return true;
  });
  EXPECT_EQ(count, 1);
  EXPECT_EQ(gm->currentLevel()->transform().position(), glm::vec3(0, 0, 5));
}

TEST_F(GameManagerTest, LoadChapterLevelClampsSavesAndBuilds) {
  GameManager* gm = Start(R"(["c0.json", "c1.json", "c2.json"])");
  // Chapter 9 becomes 2, the last of three, and level 9 becomes 0, since that chapter has a single
  // level.
  gm->LoadChapterLevel(9, 9);
  EXPECT_EQ(gm->GetCurrentChapter(), 2);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), 0);
  // A second store opened on the same directory reads what was written out, so a change made only
  // in memory would fail here.
  KeyValueStore reread(data.str());
  EXPECT_EQ(reread.GetInt("CurrentChapter"), 2);
  EXPECT_EQ(reread.GetInt("CurrentLevel"), 0);
  EXPECT_EQ(gm->CurrentState(), GameState::Menu);
}

TEST_F(GameManagerTest, SecondManagerDestroysItsOwnObject) {
  GameManager* gm = Start(R"(["c0.json"])");
  Object& extra = engine->CreateObject("Extra");
  extra.AddComponent<GameManager>();
  // The reference turns null once its object is gone, so it can be tested after the step where a
  // plain pointer would dangle.
  Ref<Object> ref(&extra);
  engine->Step(1.f / 60);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameManager::Instance(), gm);
  EXPECT_TRUE(gm->IsWinLayer(&engine->CreateObject("W")) == false);
}

}  // namespace

namespace {

TEST_F(GameManagerTest, ResetPutsThePlayerAtItsStartWithItsBodyAtRest) {
  GameManager* gm = Start(R"(["c0.json"])");
  // The physics module is added after Start because Start makes a new engine.
  engine->AddModule(std::make_unique<PhysicsWorld>());
  Object* player = engine->FindObjectByName("Player");
  auto* rb = player->AddComponent<Rigidbody>();
  player->AddComponent<BoxCollider>();
  rb->SetVelocity({3, 0, 4});
  Frames(5);
  // No frame runs between the restart and the checks, so the reset must take effect inside the
  // call. A velocity left at (3, 0, 4) would carry the player off its start again at 5 units a
  // second.
  gm->RestartLevel();
  EXPECT_EQ(player->transform().position(), glm::vec3(0, 1, 0));
  EXPECT_EQ(rb->velocity(), glm::vec3(0));
}

}  // namespace
