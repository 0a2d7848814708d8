// Retrying a level leaves nothing of the attempt before it: in the shipped game scene, for every
// level of every chapter, a runner holds forward into the traps five times over; each time the
// character is back in play after a retry, the scene holds exactly the objects it held after the
// first retry (whatever the traps spawned went with the level they were spawned by).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameManager/GameManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/input/input.h"
#include "level_play.h"
#include "support/fixture.h"

using namespace eng;

namespace {

class RetryTest : public level_play::GameSceneTest, public testing::WithParamInterface<level_play::LevelId> {
 protected:
  // Every object of every loaded scene that is not on its way out, counted by name.
  std::map<std::string, int> LiveObjects() {
    std::map<std::string, int> out;
    engine->ForEachObject(true, [&](Object& o) {
      if (!o.destroyRequested()) ++out[o.name()];
      return true;
    });
    return out;
  }
  bool RunUntil(GameManager* gm, GameState state, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (gm->CurrentState() == state) return true;
      Frames(1);
    }
    return gm->CurrentState() == state;
  }
};

TEST_P(RetryTest, FiveRetriesLeaveNoObjectOfTheAttemptBefore) {
  const level_play::LevelId id = GetParam();
  StoreProgress(id);
  AppOptions options;
  options.headless = true;
  GameManager* gm = LoadGameScene(options);
  ASSERT_TRUE(gm);
  Input* input = engine->GetModule<Input>();
  ASSERT_TRUE(input);

  gm->StartGame();
  ASSERT_TRUE(RunUntil(gm, GameState::Playing, 5));
  // Forward stays held: every level is lost that way, on a trap or in a gap.
  input->LoadScript(Format("{0} key-down Up", engine->time().unscaledTime), "retry");
  std::map<std::string, int> afterFirstRetry;
  for (int retry = 1; retry <= 5; ++retry) {
    SCOPED_TRACE(Format("retry {0}", retry));
    ASSERT_TRUE(RunUntil(gm, GameState::GameOver, 60)) << "holding forward never failed the level";
    Frames(120);  // the fail screen is up; whatever the traps spawned is still about
    gm->RetryLevel();
    ASSERT_TRUE(RunUntil(gm, GameState::Playing, 5));
    Frames(1);
    const auto live = LiveObjects();
    if (retry == 1) {
      afterFirstRetry = live;
      continue;
    }
    for (const auto& [name, count] : live) {
      const auto it = afterFirstRetry.find(name);
      EXPECT_EQ(count, it == afterFirstRetry.end() ? 0 : it->second) << "objects named \"" << name << "\"";
    }
    for (const auto& [name, count] : afterFirstRetry)
      if (!live.count(name)) ADD_FAILURE() << "\"" << name << "\" is gone after this retry";
  }
}

INSTANTIATE_TEST_SUITE_P(Game, RetryTest, testing::ValuesIn(level_play::AllLevels()));

}  // namespace
