// The shatter effect: where each piece's tweens start in the sequence, the modes' delays, an
// empty piece set, and the completion hooks of the system and of the caller.
#include <gtest/gtest.h>

#include "Player/ShatterSystem.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

using namespace eng;

namespace {

class ShatterTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->AddModule(std::make_unique<TweenSystem>());
    root = &engine->CreateObject("Pieces");
  }
  Object* AddPiece(glm::vec3 local) {
    Object& p = engine->CreateObject("Piece", &root->transform());
    p.transform().SetLocalPosition(local);
    return &p;
  }
  ShatterSystem* Make(DelayMode mode, float minDur = 1, float maxDur = 1) {
    auto* s = root->AddComponent<ShatterSystem>();
    s->settings.delayMode = mode;
    s->settings.minDuration = minDur;
    s->settings.maxDuration = maxDur;
    s->settings.minDistance = s->settings.maxDistance = 2;
    s->settings.explodeEase = Ease::Linear;
    s->settings.useRotation = false;
    return s;
  }
  // The time at which a piece first leaves its start, sampled at 10 ms frames.
  static float StartTime(const std::vector<std::vector<glm::vec3>>& track, size_t piece) {
    for (size_t f = 1; f < track.size(); ++f)
      if (glm::length(track[f][piece] - track[0][piece]) > 1e-6f) return (f - 1) * 0.01f;
    return -1;
  }
  std::vector<std::vector<glm::vec3>> Run(float seconds) {
    std::vector<std::vector<glm::vec3>> track;
    auto sample = [&] {
      std::vector<glm::vec3> row;
      for (auto& c : root->children()) row.push_back(c->transform().localPosition());
      track.push_back(row);
    };
    sample();
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) {
      engine->Step(0.01f);
      sample();
    }
    return track;
  }
  Object* root = nullptr;
};

TEST_F(ShatterTest, DistanceDelaysAddUpAlongThePieceList) {
  // Distances 1, 2, 4: ByDistance delays are 0.3 * d / 4 = 0.075, 0.15, 0.3, and each piece
  // starts at the previous start plus its own delay: 0.075, 0.225, 0.525.
  AddPiece({1, 0, 0});
  AddPiece({0, 2, 0});
  AddPiece({0, 0, 4});
  ShatterSystem* s = Make(DelayMode::ByDistance);
  Sequence seq = s->Shatter();
  EXPECT_NEAR(seq.duration(), 0.525f + 1.f, 1e-4f);
  auto track = Run(1.7f);
  EXPECT_NEAR(StartTime(track, 0), 0.075f, 0.011f);
  EXPECT_NEAR(StartTime(track, 1), 0.225f, 0.011f);
  EXPECT_NEAR(StartTime(track, 2), 0.525f, 0.011f);
  EXPECT_EQ(s->State(), ShatterState::Shattered);
  // Each piece flew 2 units straight out from the pivot.
  EXPECT_NEAR(root->children()[2]->transform().localPosition().z, 6.f, 1e-4f);
}

TEST_F(ShatterTest, ModeNoneStartsEveryTweenAtZeroAndAssemblyReturns) {
  for (int i = 0; i < 4; ++i) AddPiece({0, 1.f + i, 0});
  ShatterSystem* s = Make(DelayMode::None, 0.5f, 0.5f);
  s->settings.useRotation = true;
  Sequence seq = s->Shatter();
  EXPECT_NEAR(seq.duration(), 0.5f, 1e-5f);
  auto track = Run(0.6f);
  for (size_t p = 0; p < 4; ++p) EXPECT_NEAR(StartTime(track, p), 0.f, 1e-6f);
  EXPECT_EQ(s->State(), ShatterState::Shattered);
  s->Assemble();
  EXPECT_TRUE(s->IsAnimating());
  Run(0.6f);
  EXPECT_EQ(s->State(), ShatterState::Assembled);
  for (auto& c : root->children()) {
    EXPECT_NEAR(glm::length(c->transform().localPosition() - glm::vec3(0, 1 + (&c - &root->children()[0]), 0)), 0, 1e-4f);
    EXPECT_NEAR(std::fabs(glm::dot(c->transform().localRotation(), glm::quat(1, 0, 0, 0))), 1.f, 1e-4f);
  }
}

TEST_F(ShatterTest, EmptyPieceSetCompletesOnNextUpdateAndBothHooksRun) {
  ShatterSystem* s = Make(DelayMode::Random);
  bool callerHook = false;
  Sequence seq = s->Assemble();
  seq.OnComplete([&] { callerHook = true; });
  EXPECT_EQ(s->State(), ShatterState::Animating);
  engine->Step(0.01f);
  EXPECT_TRUE(callerHook);
  EXPECT_EQ(s->State(), ShatterState::Assembled);
}

TEST_F(ShatterTest, ZeroPositionFliesInARandomDirectionAndRepeatedShatterRestartsFromRecordedPoses) {
  Object* center = AddPiece({0, 0, 0});
  ShatterSystem* s = Make(DelayMode::None);
  s->Shatter();
  Run(0.5f);
  s->Shatter();  // kills the first and draws new targets from the recorded poses
  Run(1.1f);
  EXPECT_NEAR(glm::length(center->transform().localPosition()), 2.f, 1e-4f);
  EXPECT_EQ(s->State(), ShatterState::Shattered);
  s->Stop();  // nothing running: state unchanged
  EXPECT_EQ(s->State(), ShatterState::Shattered);
  s->Assemble();
  s->Stop();
  EXPECT_TRUE(s->IsAnimating());
  s->SetAssembledImmediate();
  EXPECT_EQ(center->transform().localPosition(), glm::vec3(0));
}

}  // namespace
