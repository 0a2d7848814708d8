#pragma once
// An engine with the tween system, and a registered trigger action that writes what reaches it
// into a shared log ("<name> run", "<name> reset") with the frame it happened in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

namespace flow_test {

using namespace TriggerSystem;

struct Entry {
  std::string what;
  uint64_t frame;
  TriggerEventData data;  // a copy, as the action saw it
};

struct Journal {
  std::vector<Entry> entries;
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : entries) n += e.what == what;
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : entries) out.push_back(e.what);
    return out;
  }
  void Clear() { entries.clear(); }
};

class Probe : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<Probe>& t) {
    t.Base<TriggerableBase>();
    t.Field("level", &Probe::level);
    t.Method("Ping", &Probe::Ping);
  }
  void Ping() { Write(name() + " ping"); }

  Journal* journal = nullptr;
  std::function<void(TriggerEventData&)> onPerform;
  int level = 0;
  std::string tag;  // the name in the journal; the object's name when empty

 protected:
  void PerformTriggerAction(TriggerEventData& data) override {
    Write(name() + " run", &data);
    if (onPerform) onPerform(data);
  }
  void PerformResetAction() override { Write(name() + " reset"); }

 private:
  std::string name() const { return tag.empty() ? object().name() : tag; }
  void Write(std::string what, const TriggerEventData* data = nullptr) {
    if (!journal) return;
    journal->entries.push_back({std::move(what), engine().time().frameCount, data ? *data : TriggerEventData{}});
  }
};

class FlowTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::Registry::Get().Register<Probe>("FlowProbe");
    AddModules();
  }
  void AddModules() { engine->AddModule(std::make_unique<eng::TweenSystem>()); }
  void Remake() {
    MakeEngine();
    AddModules();
  }
  Probe& MakeProbe(const std::string& name) {
    auto* p = engine->CreateObject(name).AddComponent<Probe>();
    p->journal = &journal;
    return *p;
  }
  template <class T>
  T& Make(const std::string& name) {
    return *engine->CreateObject(name).AddComponent<T>();
  }
  static void Fire(TriggerableBase& t) {
    TriggerEventData data;
    t.OnTriggered(data);
  }
  // Frames of `dt` seconds until `seconds` have passed.
  void Run(float seconds, float dt = 0.1f) {
    const int n = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) engine->Step(dt);
  }
  uint64_t frame() const { return engine->time().frameCount; }

  Journal journal;
};

}  // namespace flow_test
