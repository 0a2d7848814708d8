#pragma once
// An engine with the tween system, and a trigger target that records what reaches it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TriggerSystem/Core/SoundCalls.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"
#include "support/sound_log.h"

namespace trigger_test {

using namespace TriggerSystem;

// Counts executions and resets; the counters live outside so they outlast the component.
struct Tally {
  int executed = 0;
  int resets = 0;
  std::vector<TriggerEventData> records;  // copies, as each execution saw them
};

class RecordingAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<RecordingAction>& t) { t.Base<TriggerableBase>(); }
  Tally* tally = nullptr;
  std::function<void(TriggerEventData&)> onPerform;

  using TriggerableBase::activeTween;

 protected:
  void PerformTriggerAction(TriggerEventData& data) override {
    if (tally) {
      ++tally->executed;
      tally->records.push_back(data);
    }
    if (onPerform) onPerform(data);
  }
  void PerformResetAction() override {
    if (tally) ++tally->resets;
  }
};

using testing_support::SoundLog;

class TriggerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tweens = &engine->AddModule(std::make_unique<eng::TweenSystem>());
  }
  RecordingAction& MakeAction(Tally& tally, const std::string& name = "Action") {
    auto* a = engine->CreateObject(name).AddComponent<RecordingAction>();
    a->tally = &tally;
    return *a;
  }
  // Frames of `dt` real seconds until `seconds` have passed.
  void Run(float seconds, float dt = 0.125f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine->Step(dt);
  }

  eng::TweenSystem* tweens = nullptr;
};

}  // namespace trigger_test
