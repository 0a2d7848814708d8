#pragma once
// An engine with the tween system, a level manager on demand, and a recorder of the manager's
// events in the order they are raised.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelSystem/Core/LevelManager.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

namespace level_test {

using LevelSystem::Core::LevelData;
using LevelSystem::Core::LevelManager;
using LevelSystem::Core::LevelSystemSettings;
using LevelSystem::Core::RewardData;
using Method = LevelSystemSettings::XPCalculationMethod;
using RewardType = RewardData::RewardType;

inline RewardData Reward(RewardType type, std::string id, int amount, std::string description = "") {
  RewardData r;
  r.type = type;
  r.rewardId = std::move(id);
  r.amount = amount;
  r.description = std::move(description);
  return r;
}

// "OnXPGained(100)", "OnXPChanged(100, 100)", ... for every event of one manager and the static ones.
class EventRecorder {
 public:
  explicit EventRecorder(LevelManager& m) : manager_(&m) {
    m.OnLevelUp.AddListener([this](int l) { Add(eng::Format("OnLevelUp({0})", l)); });
    m.OnXPGained.AddListener([this](int a) { Add(eng::Format("OnXPGained({0})", a)); });
    m.OnProgressUpdate.AddListener([this](float p) { Add(eng::Format("OnProgressUpdate({0})", p)); });
    m.OnRewardsEarned.AddListener(
        [this](const LevelManager::RewardList& r) { Add(eng::Format("OnRewardsEarned({0})", r.size())); });
    changed_ = LevelManager::OnLevelChanged.Subscribe([this](int l) { Add(eng::Format("OnLevelChanged({0})", l)); });
    xp_ = LevelManager::OnXPChanged.Subscribe(
        [this](int x, int t) { Add(eng::Format("OnXPChanged({0}, {1})", x, t)); });
    received_ = LevelManager::OnRewardsReceived.Subscribe(
        [this](const LevelManager::RewardList& r) { Add(eng::Format("OnRewardsReceived({0})", r.size())); });
  }
  ~EventRecorder() {
    LevelManager::OnLevelChanged.Unsubscribe(changed_);
    LevelManager::OnXPChanged.Unsubscribe(xp_);
    LevelManager::OnRewardsReceived.Unsubscribe(received_);
  }
  std::vector<std::string> events;

 private:
  void Add(std::string e) { events.push_back(std::move(e)); }
  LevelManager* manager_;
  eng::EventToken changed_, xp_, received_;
};

class LevelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddModules();
  }
  void AddModules() { engine->AddModule(std::make_unique<eng::TweenSystem>()); }
  void Remake() {
    MakeEngine();
    AddModules();
  }

  // A manager on a new object, with the given settings (null: none).
  LevelManager& MakeManager(std::shared_ptr<LevelSystemSettings> s = std::make_shared<LevelSystemSettings>()) {
    eng::Object& o = engine->CreateObject("LevelManager");
    LevelManager* m = o.AddComponent<LevelManager>();
    m->SetSettings(std::move(s));
    return *m;
  }
  // The integers a fresh store reads from the data folder.
  int StoredInt(const std::string& key, int def = -12345) {
    eng::KeyValueStore fresh(data.str());
    return fresh.GetInt(key, def);
  }
};

}  // namespace level_test
