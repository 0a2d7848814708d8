// Scene object actions: active flags and their restore, destruction, spawning (and firing the
// copy before its first frame), re-parenting and component switches.
#include "../flow_fixture.h"

#include "TriggerSystem/Actions/SceneObjectAction.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "engine/data/loader.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"

namespace flow_test {
namespace {

using Kind = SceneObjectActionType;

class SceneObjectActionTest : public FlowTest {
 protected:
  SceneObjectAction& MakeAction(Kind kind) {
    SceneObjectAction& a = Make<SceneObjectAction>("Action");
    a.actionType = kind;
    return a;
  }
  eng::Object& Obj(const std::string& name, bool active = true) {
    eng::Object& o = engine->CreateObject(name);
    o.SetActive(active);
    return o;
  }
  std::shared_ptr<eng::Template> LoadTemplate(const std::string& path, const std::string& text) {
    WriteAsset(path, text);
    return engine->assets().Load<eng::Template>(path);
  }
};

TEST_F(SceneObjectActionTest, FlagsChangeAndAResetRestoresEachObjectsOwnRecordedFlag) {
  struct Case {
    Kind kind;
    int firings;
    bool after[2];  // own flags of the two objects (first on, second off at the start)
  };
  const Case cases[] = {
      {Kind::Activate, 1, {true, true}},
      {Kind::Deactivate, 1, {false, false}},
      {Kind::Toggle, 1, {false, true}},
      {Kind::Toggle, 2, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.firings);
    Remake();
    eng::Object& parent = Obj("Parent", false);
    eng::Object& on = Obj("On");
    on.transform().SetParent(&parent.transform());  // inherits inactive; its own flag stays on
    eng::Object& off = Obj("Off", false);
    SceneObjectAction& a = MakeAction(c.kind);
    a.targetObjects = {eng::Ref<eng::Object>(&on), {}, eng::Ref<eng::Object>(&off)};
    engine->Step(0.1f);
    ASSERT_EQ(a.originalActiveStates(), (std::vector<bool>{true, false, false}));
    for (int i = 0; i < c.firings; ++i) Fire(a);
    EXPECT_EQ(on.activeSelf(), c.after[0]);
    EXPECT_EQ(off.activeSelf(), c.after[1]);
    a.OnTriggerReset();
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
  }
}

TEST_F(SceneObjectActionTest, FlagsAreRecordedBeforeAStartFiringOrAnEarlyFiring) {
  eng::Object& door = Obj("Door");
  SceneObjectAction& a = MakeAction(Kind::Deactivate);
  a.targetObjects = {eng::Ref<eng::Object>(&door)};
  a.startTriggered = true;
  engine->Step(0.1f);
  EXPECT_FALSE(door.activeSelf());
  a.OnTriggerReset();
  EXPECT_TRUE(door.activeSelf());

  // Fired before its first frame: the flags are recorded first, and not again on that frame.
  eng::Object& gate = Obj("Gate");
  SceneObjectAction& early = MakeAction(Kind::Toggle);
  early.targetObjects = {eng::Ref<eng::Object>(&gate)};
  Fire(early);
  engine->Step(0.1f);
  early.OnTriggerReset();
  EXPECT_TRUE(gate.activeSelf());
}

TEST_F(SceneObjectActionTest, DestroyEmptiesTheListAndAddTargetStartsANewOne) {
  eng::Object& a1 = Obj("A1");
  eng::Object& a2 = Obj("A2", false);
  eng::Ref<eng::Object> r1(&a1), r2(&a2);
  SceneObjectAction& a = MakeAction(Kind::Destroy);
  a.targetObjects = {r1, {}, r2};
  engine->Step(0.1f);
  Fire(a);
  EXPECT_TRUE(a.targetObjects.empty());
  EXPECT_TRUE(a.originalActiveStates().empty());
  EXPECT_TRUE(r1);  // until the end of the frame
  engine->Step(0.1f);
  EXPECT_FALSE(r1);
  EXPECT_FALSE(r2);
  Fire(a);
  a.OnTriggerReset();

  eng::Object& b = Obj("B", false);
  a.AddTarget(&b);
  a.AddTarget(&b);  // already there
  a.AddTarget(nullptr);
  EXPECT_EQ(a.targetObjects.size(), 1u);
  EXPECT_EQ(a.originalActiveStates(), std::vector<bool>{false});

  // With a delay the objects live on for that many game seconds.
  eng::Ref<eng::Object> rb(&b);
  a.destroyDelay = 1;
  Fire(a);
  Run(0.8f);
  EXPECT_TRUE(rb);
  Run(0.4f);
  EXPECT_FALSE(rb);
}

TEST_F(SceneObjectActionTest, SpawnedCopiesAreFiredAtOnceAndRemovedByAReset) {
  // The copy carries a sequence that fires its child probe: the copy runs before its first frame.
  auto tmpl = LoadTemplate("templates/spark.json", R"({"name": "Spark", "position": [9, 9, 9],
    "components": [{"type": "TriggerSequence", "stages": [{"actions": [2]}]}],
    "children": [{"id": 2, "name": "Fuse", "components": [{"type": "FlowProbe"}]}]})");
  ASSERT_TRUE(tmpl);
  eng::Object& point = Obj("Point");
  point.transform().SetPosition({1, 2, 3});
  point.transform().SetEulerAngles({0, 90, 0});
  SceneObjectAction& a = MakeAction(Kind::Instantiate);
  a.templateToSpawn = tmpl;
  a.spawnPoint = &point;
  Probe& after = MakeProbe("After");
  engine->Step(0.1f);

  // A firing walks several targets with one record: the one after the spawner sees the copy.
  TriggerEventData data;
  a.OnTriggered(data);
  after.OnTriggered(data);
  ASSERT_EQ(a.spawnedObjects().size(), 1u);
  eng::Object* copy = a.spawnedObjects()[0].get();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_NEAR(copy->transform().position().x, 1, 1e-5);
  EXPECT_NEAR(copy->transform().eulerAngles().y, 90, 1e-3);
  auto* seq = copy->GetComponent<TriggerSequence>();
  ASSERT_TRUE(seq);
  EXPECT_TRUE(seq->IsTriggered());
  // Only the probe after the spawner writes to the journal (the fuse is the copy's own).
  ASSERT_EQ(journal.entries.size(), 1u);
  EXPECT_EQ(std::get<eng::Ref<eng::Object>>(journal.entries[0].data.customData).get(), copy);

  a.OnTriggerReset();
  Fire(a);
  Fire(a);
  EXPECT_EQ(a.spawnedObjects().size(), 2u);
  std::vector<eng::Ref<eng::Object>> copies = a.spawnedObjects();
  a.OnTriggerReset();
  EXPECT_TRUE(a.spawnedObjects().empty());
  engine->Step(0.1f);
  for (auto& c : copies) EXPECT_FALSE(c);

  // Without a spawn point the copy appears at the action's own object; without a template,
  // nothing happens.
  a.spawnPoint.reset();
  a.transform().SetPosition({-4, 0, 0});
  Fire(a);
  ASSERT_EQ(a.spawnedObjects().size(), 1u);
  EXPECT_NEAR(a.spawnedObjects()[0]->transform().position().x, -4, 1e-5);
  a.templateToSpawn.reset();
  Fire(a);
  EXPECT_EQ(a.spawnedObjects().size(), 1u);
}

TEST_F(SceneObjectActionTest, ASpawnedCopyIsTheSpawnersOwnTargetAndItsSetUpComesFirst) {
  // The copy's own object carries a scene object action that deactivates its child: fired before
  // its first frame, it records the child's flag first, so a reset of the copy restores it.
  auto tmpl = LoadTemplate("templates/crate.json", R"({"name": "Crate",
    "components": [{"type": "SceneObjectAction", "actionType": "Deactivate", "targetObjects": [2]}],
    "children": [{"id": 2, "name": "Lid"}]})");
  SceneObjectAction& a = MakeAction(Kind::Instantiate);
  a.templateToSpawn = tmpl;
  Fire(a);
  eng::Object* crate = a.spawnedObjects().at(0).get();
  ASSERT_TRUE(crate);
  eng::Object* lid = crate->transform().Find("Lid") ? &crate->transform().Find("Lid")->object() : nullptr;
  ASSERT_TRUE(lid);
  EXPECT_FALSE(lid->activeSelf());
  engine->Step(0.1f);
  crate->GetComponent<SceneObjectAction>()->OnTriggerReset();
  EXPECT_TRUE(lid->activeSelf());
}

TEST_F(SceneObjectActionTest, ATemplateThatSpawnsItselfIsCutOffWithAnError) {
  auto tmpl = LoadTemplate("templates/loop.json", R"({"name": "Loop",
    "components": [{"type": "SceneObjectAction", "actionType": "Instantiate",
                    "templateToSpawn": "templates/loop.json"}]})");
  ASSERT_TRUE(tmpl);
  SceneObjectAction& a = MakeAction(Kind::Instantiate);
  a.templateToSpawn = tmpl;
  log->Clear();
  Fire(a);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 1);
  EXPECT_TRUE(log->Contains("templates/loop.json"));
  engine->Step(0.1f);
}

TEST_F(SceneObjectActionTest, SetParentKeepsWorldOrLocalPlacement) {
  for (bool stays : {true, false}) {
    SCOPED_TRACE(stays);
    Remake();
    eng::Object& holder = Obj("Holder");
    holder.transform().SetPosition({10, 0, 0});
    eng::Object& box = Obj("Box");
    box.transform().SetPosition({1, 0, 0});
    SceneObjectAction& a = MakeAction(Kind::SetParent);
    a.targetObjects = {eng::Ref<eng::Object>(&box), {}};
    a.newParent = &holder;
    a.worldPositionStays = stays;
    Fire(a);
    EXPECT_EQ(box.parent(), &holder);
    EXPECT_NEAR(box.transform().position().x, stays ? 1 : 11, 1e-5);
    a.newParent.reset();  // none: the scene's top level
    Fire(a);
    EXPECT_EQ(box.parent(), nullptr);
    // An object is never put under itself.
    a.newParent = &box;
    Fire(a);
    EXPECT_EQ(box.parent(), nullptr);
  }
}

TEST_F(SceneObjectActionTest, ComponentSwitchesReachBehavioursOnly) {
  eng::Object& lamp = Obj("Lamp");
  auto* light = lamp.AddComponent<eng::Light>();
  auto* box = lamp.AddComponent<eng::BoxCollider>();
  auto* probe = lamp.AddComponent<Probe>();
  struct Case {
    const char* typeName;
    eng::Component* changed;  // null: nothing changes
  };
  const Case cases[] = {{"Light", light}, {"BoxCollider", nullptr}, {"Collider", nullptr},
                        {"FlowProbe", probe}, {"NoSuchType", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    SceneObjectAction& a = MakeAction(Kind::DisableComponent);
    a.targetObjects = {eng::Ref<eng::Object>(&lamp), {}};
    a.componentToToggle = c.typeName;
    Fire(a);
    for (eng::Component* comp : {static_cast<eng::Component*>(light), static_cast<eng::Component*>(box),
                                 static_cast<eng::Component*>(probe)})
      EXPECT_EQ(comp->enabled(), comp != c.changed);
    a.actionType = Kind::EnableComponent;
    Fire(a);
    for (eng::Component* comp : {static_cast<eng::Component*>(light), static_cast<eng::Component*>(box),
                                 static_cast<eng::Component*>(probe)})
      EXPECT_TRUE(comp->enabled());
  }
}

}  // namespace
}  // namespace flow_test
