// The level templates as designers built them: every level ends at a gate standing at x = 0 near
// the end of its road, with two door leaves, the trigger in front and the goal on the win
// layer; every trap zone fires something; every prop area has a polygon and a prop.
#include <gtest/gtest.h>

#include <filesystem>

#include "Obstacles/WinGate.h"
#include "Obstacles/WinGateTrigger.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "Tools/AreaPropSpawner.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "engine/physics/collider.h"
#include "support/fixture.h"

namespace {

class LevelContentTest : public testing_support::EngineTest {};

TEST_F(LevelContentTest, EveryLevelHasItsGateTrapsAndProps) {
  eng::AppOptions options;
  options.headless = true;
  MakeGameEngine(options);
  eng::Engine& engine = *this->engine;
  int levels = 0;
  for (const std::string& path : engine.assets().List(".json")) {
    if (path.rfind("levels/", 0) != 0) continue;
    SCOPED_TRACE(path);
    ++levels;
    std::vector<std::string> errors;
    auto tmpl = engine.assets().Load<eng::Template>(path, &errors);
    ASSERT_TRUE(tmpl);
    eng::Object* level = eng::Instantiate(engine, *tmpl, {}, {}, nullptr, &errors);
    ASSERT_TRUE(level);
    EXPECT_TRUE(errors.empty()) << errors[0];

    auto gates = level->GetComponentsInChildren<WinGate>();
    ASSERT_EQ(gates.size(), 1u);
    WinGate& gate = *gates[0];
    const glm::vec3 at = gate.transform().position();
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(gate.object().layer(), 10);
    auto* goal = gate.object().GetComponent<eng::Collider>();
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->isTrigger());
    ASSERT_EQ(gate.doors.size(), 2u);
    for (auto& d : gate.doors) EXPECT_TRUE(d);
    EXPECT_TRUE(gate.PlayerLayer().Contains(8));
    auto triggers = gate.object().GetComponentsInChildren<WinGateTrigger>();
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0]->Gate(), &gate);
    EXPECT_LT(triggers[0]->transform().position().z, at.z);  // in front of the doors

    // The road ends a few units behind the gate: the win walk goes 3 past it.
    float roadEnd = -1e9f;
    for (auto& child : level->children())
      if (child->name().rfind("Ground", 0) == 0 || child->name().rfind("Road", 0) == 0)
        roadEnd = std::max(roadEnd, child->transform().position().z + child->transform().localScale().z / 2);
    EXPECT_GE(roadEnd - at.z, 2.f);
    EXPECT_LE(roadEnd - at.z, 5.f);

    for (TriggerSystem::TriggerSource* s : level->GetComponentsInChildren<TriggerSystem::TriggerSource>()) {
      EXPECT_FALSE(s->targets.empty());
      for (auto& t : s->targets) EXPECT_TRUE(t);
      if (s->triggerType == TriggerSystem::TriggerType::Collision) {
        EXPECT_EQ(s->targetTag, "Player");
        auto* zone = s->object().GetComponent<eng::Collider>();
        ASSERT_TRUE(zone);
        EXPECT_TRUE(zone->isTrigger());
      }
    }
    for (AreaPropSpawner* p : level->GetComponentsInChildren<AreaPropSpawner>()) {
      EXPECT_TRUE(p->propTemplate);
      EXPECT_GE(p->areaPoints.size(), 3u);
    }
    engine.DestroyImmediate(level);
  }
  EXPECT_GE(levels, 2);
}

}  // namespace
