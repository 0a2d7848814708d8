// The stored level built over the loading screen's frames: the game manager of the game scene built
// ahead asks for a copy of the level its first frame builds (the stored progress held to the
// chapters as that frame holds it, without a word), and that frame's build takes the copy over,
// with the level, the play and the result of a plain build.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "GameManager/GameManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/data/inspect.h"
#include "engine/data/loader.h"
#include "engine/data/store.h"
#include "engine/input/input.h"
#include "support/fixture.h"
#include "support/inspect.h"

using namespace eng;

namespace {

class LevelBuiltAheadTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("levels/a.json", R"({"name": "A", "position": [0, 0, 5], "children": [{"name": "Ground"}]})");
    WriteAsset("levels/b.json", R"({"name": "B", "position": [1, 0, 0]})");
    WriteAsset("c0.json", R"({"type": "ChapterData", "chapterName": "One", "levelTemplates": ["levels/a.json", "levels/b.json"]})");
    WriteAsset("c1.json", R"({"type": "ChapterData", "chapterName": "Two", "levelTemplates": []})");
    WriteAsset("c2.json", R"({"type": "ChapterData", "chapterName": "Three", "levelTemplates": ["levels/b.json"]})");
    WriteAsset("loading.json", R"({"objects": [{"name": "Splash"}]})");
  }
  // The game scene with `chapters` prepared from the loading scene with `stored` progress and built
  // ahead (its manager has asked for what it asks for).
  void BuildAhead(const std::string& chapters, int chapter, int level) {
    {
      KeyValueStore store(data.str());
      store.DeleteAll();
      store.SetInt("CurrentChapter", chapter);
      store.SetInt("CurrentLevel", level);
      store.Save();
    }
    MakeEngine();
    WriteAsset("game.json", R"({"objects": [{"name": "GM", "components": [{"type": "GameManager", "chapters": )" +
                                chapters + "}]}]}");
    engine->SetBuildScenes({"loading.json", "game.json"});
    ASSERT_TRUE(engine->LoadSceneNow(0));
    engine->PrepareSceneLoad(1);
    log->Clear();
    Frames(8);
    ASSERT_TRUE(engine->preparedBuild() && engine->preparedBuild()->done());
  }
};

struct AskCase {
  const char* chapters;
  int chapter, level;
  const char* built;  // the level's root name in its template, or null for none
};

TEST_F(LevelBuiltAheadTest, TheManagerAsksForTheLevelItsFirstFrameBuildsAndThatBuildTakesIt) {
  // Stored indices held to the chapters as the first frame holds them; no level where it builds none.
  const AskCase cases[] = {{R"(["c0.json"])", 0, 1, "B"},
                           {R"(["c0.json", "c1.json", "c2.json"])", 7, 0, "B"},
                           {R"(["c0.json"])", 0, -4, "A"},
                           {R"(["c0.json"])", 0, 9, "B"},
                           {R"(["c0.json", "c1.json"])", 1, 3, nullptr},
                           {"[]", 0, 0, nullptr}};
  for (const AskCase& c : cases) {
    SCOPED_TRACE(std::string(c.chapters) + " " + std::to_string(c.chapter) + "/" + std::to_string(c.level));
    BuildAhead(c.chapters, c.chapter, c.level);
    EXPECT_TRUE(log->lines().empty()) << log->lines().front().text;  // the first frame warns, not this
    ASSERT_EQ(engine->copiesHeld(), c.built ? 1u : 0u);
    Frames(2);
    const Object* copy = nullptr;
    if (c.built) {
      ASSERT_TRUE(engine->heldCopy(0).done());
      copy = engine->heldCopy(0).scene().roots().at(0).get();
      EXPECT_EQ(copy->name(), c.built);
    }
    engine->LoadScene(1);
    Frames(2);
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->currentLevel(), copy);
    EXPECT_EQ(engine->copiesHeld(), 0u);
  }
}

// A dump with the handle slot in each transform action's tween id left out: the slots of a copy
// built ahead are taken while the loading scene still holds its own, so their numbers differ from
// a plain build's (nothing orders by them; each stays unique among the live objects).
nlohmann::json WithoutSlots(nlohmann::json dump) {
  std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& j) {
    if (j.is_object()) {
      if (auto it = j.find("tweenId"); it != j.end() && it->is_string()) {
        const std::string id = it->get<std::string>();
        *it = id.substr(id.find('_'));
      }
      for (auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (auto& value : j) walk(value);
    }
  };
  walk(dump);
  return dump;
}

// The largest level (chapter 4 level 5), played by its script from the program's start, with the
// level built ahead and, where the build ahead is begun again too late, built plainly.
class LevelBuiltAheadGameTest : public testing_support::EngineTest {
 protected:
  struct Run {
    const Object* handedOver = nullptr;  // the level's root built ahead, when it was
    nlohmann::json atFirstFrame, atEnd;
    std::vector<std::string> log;
    int storedChapter = -1, storedLevel = -1;
  };
  Run Play(bool plain) {
    const game_run::LevelId id{3, 4};
    const std::string script = game_run::ReadScript(id);
    EXPECT_FALSE(script.empty());
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directories(data.path());
    EXPECT_TRUE(game_run::StoreProgress(data.str(), id));
    AppOptions options;
    options.headless = true;
    options.network = "Online";
    options.seed = 3;
    MakeGameEngine(options);
    engine->GetModule<Input>()->LoadScript(script, "level script");
    log->Clear();
    EXPECT_TRUE(engine->LoadSceneNow(0));
    Run run;
    const int total = static_cast<int>(game_run::LastScriptTime(script) * 60) + 3 * 60;
    for (int frame = 1; frame <= total; ++frame) {
      const bool loaded = !engine->scenes().empty() && engine->scenes()[0]->buildIndex() == 1;
      engine->Step(1.f / 60);
      // The game scene's own build ahead begun again once it has asked for the level: it is not done
      // by its load, so nothing is asked for and the level is built plainly.
      if (plain && engine->copiesHeld() > 0 && !loaded) engine->PrepareSceneLoad(1);
      if (!loaded && engine->scenes()[0]->buildIndex() == 1) {
        EXPECT_EQ(engine->copiesHeld(), plain ? 0u : 1u);
        if (!plain && engine->copiesHeld() == 1) {
          EXPECT_TRUE(engine->heldCopy(0).done());
          run.handedOver = engine->heldCopy(0).scene().roots().at(0).get();
        }
        engine->Step(1.f / 60);  // the game scene's first frame builds the level
        ++frame;
        EXPECT_EQ(engine->copiesHeld(), 0u);
        const GameManager* gm = GameManager::Instance();
        EXPECT_TRUE(gm && gm->currentLevel());
        if (gm && !plain) {
          EXPECT_EQ(gm->currentLevel(), run.handedOver);
        }
        run.atFirstFrame = InspectScenes(*engine);
      }
    }
    run.atEnd = InspectScenes(*engine);
    for (const LogLine& l : log->lines()) run.log.push_back(l.text);
    run.storedChapter = engine->store().GetInt("CurrentChapter", -1);
    run.storedLevel = engine->store().GetInt("CurrentLevel", -1);
    return run;
  }
};

TEST_F(LevelBuiltAheadGameTest, TheLargestLevelBuiltAheadPlaysAndWinsAsWhenBuiltPlainly) {
  const Run plain = Play(true);
  const Run ahead = Play(false);
  ASSERT_TRUE(ahead.handedOver);
  ASSERT_TRUE(testing_support::FindObjectInDump(ahead.atFirstFrame, "Chapter3_Level4"));
  EXPECT_EQ(ahead.atFirstFrame, plain.atFirstFrame);
  EXPECT_EQ(WithoutSlots(ahead.atEnd), WithoutSlots(plain.atEnd));
  EXPECT_EQ(ahead.log, plain.log);
  // Won: the next chapter's first level is stored.
  EXPECT_EQ(ahead.storedChapter, 4);
  EXPECT_EQ(ahead.storedLevel, 0);
  EXPECT_EQ(plain.storedChapter, 4);
  EXPECT_EQ(plain.storedLevel, 0);
}

TEST_F(LevelBuiltAheadGameTest, AtThirtyFramesASecondTheLevelIsNotAskedForAndFasterItIsBuiltByTheLoad) {
  // At 30 frames a second the scene's own build is not done by its load: nothing is asked for.
  for (const int fps : {30, 60, 90, 120}) {
    SCOPED_TRACE(fps);
    std::filesystem::remove_all(data.path());
    std::filesystem::create_directories(data.path());
    ASSERT_TRUE(game_run::StoreProgress(data.str(), {3, 4}));
    AppOptions options;
    options.headless = true;
    options.network = "Online";
    MakeGameEngine(options);
    ASSERT_TRUE(engine->LoadSceneNow(0));
    size_t held = 0;
    bool built = false;
    for (int frame = 0; frame < 4 * fps && engine->scenes()[0]->buildIndex() != 1; ++frame) {
      held = engine->copiesHeld();
      built = held == 1 && engine->heldCopy(0).done();
      engine->Step(1.f / static_cast<float>(fps));
    }
    ASSERT_EQ(engine->scenes()[0]->buildIndex(), 1);
    EXPECT_EQ(held, fps == 30 ? 0u : 1u);
    EXPECT_EQ(built, fps != 30);
    engine->Step(1.f / static_cast<float>(fps));
    EXPECT_EQ(engine->copiesHeld(), 0u);
    ASSERT_TRUE(GameManager::Instance());
    EXPECT_TRUE(engine->FindObjectByName("Chapter3_Level4"));
  }
}

// The program itself, from its start, with the stored level the largest: the level built behind the
// menu is that level, and its script wins it (its last press takes the next chapter's first level).
TEST(LevelBuiltAheadProgramTest, TheProgramBuildsTheStoredLargestLevelAndItsScriptWinsIt) {
  const game_run::LevelId id{3, 4};
  const std::string script = game_run::ReadScript(id);
  for (const double seconds : {2.0, game_run::LastScriptTime(script) + 3}) {
    SCOPED_TRACE(seconds);
    testing_support::TempDir dir;
    ASSERT_TRUE(game_run::StoreProgress(dir.str() + "/data", id));
    dir.Write("input.txt", script);
    const std::string out = (dir.path() / "out.json").string();
    const auto r = testing_support::RunTraproad("--headless --network Online --seed 1 --seconds " +
                                                std::to_string(seconds) + " --data-dir " + dir.str() +
                                                "/data --input " + dir.str() + "/input.txt --inspect " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
    const nlohmann::json dump = testing_support::ReadJson(out);
    const nlohmann::json ints = testing_support::ReadJson(dir.str() + "/data/prefs.json")["ints"];
    if (seconds == 2.0) {
      EXPECT_TRUE(testing_support::FindObjectInDump(dump, "Chapter3_Level4"));
      EXPECT_EQ(ints, (nlohmann::json{{"CurrentChapter", 3}, {"CurrentLevel", 4}}));
    } else {
      EXPECT_TRUE(testing_support::FindObjectInDump(dump, "Chapter4_Level0"));
      EXPECT_EQ(ints, (nlohmann::json{{"CurrentChapter", 4}, {"CurrentLevel", 0}}));
    }
  }
}

}  // namespace
