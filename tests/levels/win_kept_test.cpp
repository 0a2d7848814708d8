// Every shipped level won by its recorded script, and the game ended during the win walk, before
// anything went on: the level after it is stored (the next chapter's first after a chapter's
// last, the first chapter's after the last), and the next start offers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameManager/GameManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/input/input.h"
#include "level_play.h"

using namespace eng;

namespace {

class WinKeptTest : public level_play::GameSceneTest, public testing::WithParamInterface<level_play::LevelId> {
 protected:
  GameManager* Boot() {
    AppOptions options;
    options.headless = true;
    options.network = "Online";
    return LoadGameScene(options);
  }
};

TEST_P(WinKeptTest, TheGameEndedDuringTheWinWalkKeepsTheLevelAfterIt) {
  const level_play::LevelId id = GetParam();
  const std::vector<level_play::Chapter> chapters = level_play::GameChapters();
  ASSERT_LT(static_cast<size_t>(id.chapter), chapters.size());
  level_play::LevelId next{id.chapter, id.level + 1};
  if (next.level >= static_cast<int>(chapters[static_cast<size_t>(id.chapter)].levels.size()))
    next = {id.chapter + 1 < static_cast<int>(chapters.size()) ? id.chapter + 1 : 0, 0};

  StoreProgress(id);
  GameManager* gm = Boot();
  ASSERT_TRUE(gm);
  Input* input = engine->GetModule<Input>();
  ASSERT_TRUE(input);
  input->LoadScript(level_play::ReadScript(id), "level script");
  for (int frame = 0; frame < 60 * 60 && gm->CurrentState() != GameState::Win; ++frame) engine->Step(1.f / 60);
  ASSERT_EQ(gm->CurrentState(), GameState::Win) << "the script did not win the level";
  engine->Step(1.f / 60);  // the walk goes on; nothing has advanced
  ASSERT_EQ(gm->GetCurrentChapter(), id.chapter);
  ASSERT_EQ(gm->GetCurrentLevelInChapter(), id.level);
  engine.reset();

  KeyValueStore stored(data.str());
  EXPECT_EQ(stored.GetInt("CurrentChapter", -1), next.chapter);
  EXPECT_EQ(stored.GetInt("CurrentLevel", -1), next.level);
  gm = Boot();
  ASSERT_TRUE(gm);
  EXPECT_EQ(gm->GetCurrentChapter(), next.chapter);
  EXPECT_EQ(gm->GetCurrentLevelInChapter(), next.level);
  EXPECT_TRUE(engine->FindObjectByName(Format("Chapter{0}_Level{1}", next.chapter, next.level)))
      << "the menu's level is not built behind it";
}

INSTANTIATE_TEST_SUITE_P(Game, WinKeptTest, testing::ValuesIn(level_play::AllLevels()),
                         [](const testing::TestParamInfo<level_play::LevelId>& info) {
                           return Format("Chapter{0}Level{1}", info.param.chapter, info.param.level);
                         });

}  // namespace
