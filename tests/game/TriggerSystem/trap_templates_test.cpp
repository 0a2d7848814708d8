// The trap templates that designers build from conditions, sequences and scene object actions:
// they load without errors from the game's own assets and work when their zones fire.
#include "flow_fixture.h"

#include "TriggerSystem/Actions/SceneObjectAction.h"
#include "TriggerSystem/Core/TriggerCondition.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "engine/data/loader.h"

namespace flow_test {
namespace {

// Builds templates from the game's asset folder on the engine and tween system of FlowTest. The
// tests fire the triggers by hand with a null object, so no player has to walk into a zone.
class TemplatesTest : public FlowTest {
 protected:
  // One error list serves both loading and instantiating. A failed load returns null before the
  // list is reported, so callers assert on the result first; otherwise each collected message
  // becomes a test failure, even when an object was built.
  eng::Object* Build(const std::string& path) {
    std::vector<std::string> errors;
    auto tmpl = engine->assets().Load<eng::Template>(path, &errors);
    if (!tmpl) return nullptr;
    eng::Object* root = eng::Instantiate(*engine, *tmpl, {}, {}, nullptr, &errors);
    for (auto& e : errors) ADD_FAILURE() << e;
    return root;
  }
  // A missing path fails the test but does not stop it: the root stands in so that the returned
  // reference stays valid, and later lookups then run on the root.
  eng::Object& Child(eng::Object& root, const std::string& path) {
    eng::Transform* t = root.transform().Find(path);
    EXPECT_TRUE(t) << path;
    return t ? t->object() : root;
  }
  // Frames of 0.05 s, 20 to the second. Adding 0.5 rounds the count to the nearest frame, so 0.75
  // s gives 15 frames and a product just under a whole number loses none.
  void Steps(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5f); ++i) engine->Step(0.05f);
  }
  // The engine reads the game's own asset folder.
  void SetUp() override {
    FlowTest::SetUp();
    // This replaces the engine that FlowTest::SetUp equipped, so the tween system has to be added
    // again to the new one.
    MakeEngine(1, testing_support::RepoAssets());
    AddModules();
  }
};

TEST_F(TemplatesTest, TheTwoSwitchGateOpensOnlyOnceBothSwitchesAreDown) {
  eng::Object* trap = Build("templates/traps/two_switch_gate.json");
  ASSERT_TRUE(trap);
  eng::Object& bars = Child(*trap, "Bars");
  auto* left = Child(*trap, "SwitchLeft").GetComponent<TriggerSource>();
  auto* right = Child(*trap, "SwitchRight").GetComponent<TriggerSource>();
  auto* gate = Child(*trap, "Gate").GetComponent<TriggerSequence>();
  ASSERT_TRUE(left && right && gate);
  const float closedY = bars.transform().position().y;
  Steps(0.5f);
  left->FireTrigger(nullptr);
  Steps(2);
  // Two seconds with one switch down must leave the sequence untouched, not merely unfinished.
  EXPECT_FALSE(gate->IsTriggered());
  EXPECT_FLOAT_EQ(bars.transform().position().y, closedY);
  right->FireTrigger(nullptr);
  // Stops partway through the lift, while the sequence still runs and the bars are already above
  // their closed height.
  Steps(0.6f);
  EXPECT_TRUE(gate->IsRunning());
  EXPECT_GT(bars.transform().position().y, closedY);
  Steps(2);
  EXPECT_FALSE(gate->IsRunning());
  EXPECT_FALSE(bars.activeSelf());  // cleared out of the way once lifted
}

TEST_F(TemplatesTest, TheStagedCollapseShakesThenDropsItsTilesOneAfterAnotherAndLeavesRubble) {
  eng::Object* trap = Build("templates/traps/staged_collapse.json");
  ASSERT_TRUE(trap);
  auto* zone = Child(*trap, "Zone").GetComponent<TriggerSource>();
  auto* collapse = Child(*trap, "Collapse").GetComponent<TriggerSequence>();
  auto* rubble = Child(*trap, "RubbleDrop").GetComponent<SceneObjectAction>();
  ASSERT_TRUE(zone && collapse && rubble);
  eng::Object* tiles[] = {&Child(*trap, "TileA"), &Child(*trap, "TileB"), &Child(*trap, "TileC")};
  Steps(0.2f);
  zone->FireTrigger(nullptr);
  Steps(0.75f);  // the near tile is falling, the others still stand
  EXPECT_LT(tiles[0]->transform().position().y, -0.5f);
  EXPECT_FLOAT_EQ(tiles[1]->transform().position().y, -0.5f);
  EXPECT_FLOAT_EQ(tiles[2]->transform().position().y, -0.5f);
  Steps(3);
  // From -0.5 to -8.5, a fall of 8 for each tile.
  for (eng::Object* t : tiles) EXPECT_NEAR(t->transform().position().y, -8.5f, 1e-3);
  EXPECT_FALSE(collapse->IsRunning());
  // Exactly one rock, asserted because the next line indexes the list.
  ASSERT_EQ(rubble->spawnedObjects().size(), 1u);
  EXPECT_NEAR(rubble->spawnedObjects()[0]->transform().position().z, 8, 1e-4);
}

TEST_F(TemplatesTest, AddComponentMenuEntries) {
  const std::pair<const char*, const char*> entries[] = {
      {"TriggerSequence", "Trigger System/Trigger Sequence"},
      {"SceneObjectAction", "Trigger System/Actions/Scene Object Action"},
      {"EventAction", ""},
      {"TriggerCondition", ""}};
  for (auto& [type, menu] : entries) {
    const eng::TypeInfo* t = eng::Registry::Get().Find(type);
    // Ends the test at the first unregistered type, as the pointer is read next.
    ASSERT_TRUE(t) << type;
    EXPECT_EQ(t->menuPath, menu) << type;
  }
}

TEST_F(TemplatesTest, TheGameAssetsValidate) {
  // Checked twice: by a direct call, then through the game program, whose exit status must be 0.
  EXPECT_TRUE(eng::ValidateAssets(testing_support::RepoAssets()).empty());
  auto r = testing_support::RunTraproad("--validate");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace flow_test
