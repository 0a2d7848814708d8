// The shared parameter store, the transition guards and how a transition combines them.
#include <gtest/gtest.h>

#include "engine/data/loader.h"
#include "sm_test_support.h"

namespace {

using sm::FloatCondition;
using sm::StateTransition;
using Cmp = FloatCondition::ComparisonType;
using sm_test::CountingCondition;

// The base fixture adds the input module but no physics, which is enough here because the store
// and the guards are plain lookups.
class ParameterStoreTest : public sm_test::StateMachineTest {};

// Follows the store through one scene change. Instance() creates the store on first use, so the
// check that no such object exists has to run before the first call to it. After the change the
// test asks for the store again and leaves `first` alone, since that pointer belongs to the scene
// just left.
TEST_F(ParameterStoreTest, OneStorePerSceneCreatedOnDemandAndGoneWithItsScene) {
  WriteAsset("scenes/a.json", R"({"objects": [{"name": "Anchor"}]})");
  WriteAsset("scenes/b.json", R"({"objects": [{"name": "Other"}]})");
  engine->SetBuildScenes({"scenes/a.json", "scenes/b.json"});
  ASSERT_TRUE(engine->LoadSceneNow(0));
  EXPECT_FALSE(engine->FindObjectByName("StateMachineParameters"));
  sm::StateMachineParameters* first = sm::StateMachineParameters::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->object().name(), "StateMachineParameters");
  EXPECT_EQ(sm::StateMachineParameters::Instance(), first);

  // A second store destroys its own object and the first stays the one.
  eng::Object& extra = engine->CreateObject("Extra");
  // The duplicate is only marked for destruction here, so `extra` can still be asked about it on
  // the next line, with no frame run in between.
  extra.AddComponent<sm::StateMachineParameters>();
  EXPECT_TRUE(extra.destroyRequested());
  EXPECT_EQ(sm::StateMachineParameters::Instance(), first);

  EXPECT_FALSE(first->GetBool("IsMoving"));
  first->SetBool("IsMoving", true);
  EXPECT_TRUE(sm::StateMachineParameters::Instance()->GetBool("IsMoving"));
  engine->LoadScene(1);
  // The frame after LoadScene lets the change take effect before the store is asked for again.
  Frames(1);
  sm::StateMachineParameters* next = sm::StateMachineParameters::Instance();
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->GetBool("IsMoving"));
  // Runs after the GetBool above, so it also shows that reading an unset name returns the default
  // without registering the name.
  EXPECT_TRUE(next->GetBoolParameterNames().empty());
}

// "Speed" is set as a float, an int and a trigger, yet each getter returns its own value and
// GetBool still reads false. One shared map keyed by name would fail here.
TEST_F(ParameterStoreTest, MapsAreSeparateAndListNamesInOrderOfFirstSetting) {
  auto& s = Store();
  s.SetFloat("Speed", 2.5f);
  s.SetBool("B", true);
  s.SetBool("A", false);
  s.SetBool("B", false);  // overwrites, keeps its place
  s.SetInt("Speed", -7);
  s.SetTrigger("Speed");
  // B comes before A because it was set first. A sorted container would return A, B, and one that
  // appended on overwrite would list B twice.
  EXPECT_EQ(s.GetBoolParameterNames(), (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(s.GetBool("B"));
  EXPECT_FLOAT_EQ(s.GetFloat("Speed"), 2.5f);
  EXPECT_EQ(s.GetInt("Speed"), -7);
  EXPECT_TRUE(s.GetTrigger("Speed"));
  EXPECT_FALSE(s.GetBool("Speed"));
  EXPECT_FALSE(s.GetBool("speed")) << "names are case-sensitive";
  EXPECT_EQ(s.GetFloat("Never"), 0.f);
  EXPECT_EQ(s.GetInt("Never"), 0);
}

// A trigger has two separate facts: its name is registered, and it is active. Setting does both,
// while resetting touches only the second, so the name list never shrinks in this test.
TEST_F(ParameterStoreTest, TriggersRegisterOnceAndStayActiveUntilReset) {
  auto& s = Store();
  s.SetTrigger("Jump");
  s.SetTrigger("Jump");
  EXPECT_EQ(s.GetTriggerParameterNames(), (std::vector<std::string>{"Jump"}));
  EXPECT_TRUE(s.GetTrigger("Jump"));
  EXPECT_TRUE(s.GetTrigger("Jump")) << "reading does not consume";
  // Resetting an unknown name is harmless: it neither disturbs "Jump" nor registers "NeverSet", so
  // the list still holds one name.
  s.ResetTrigger("NeverSet");
  EXPECT_TRUE(s.GetTrigger("Jump"));
  EXPECT_EQ(s.GetTriggerParameterNames().size(), 1u);
  s.ResetTrigger("Jump");
  EXPECT_FALSE(s.GetTrigger("Jump"));
  EXPECT_EQ(s.GetTriggerParameterNames(), (std::vector<std::string>{"Jump"}));

  // The suffix is the number of triggers already registered. "Jump" is there, so the new one
  // becomes NewTrigger_1, and it starts inactive.
  s.RegisterNewTrigger();
  EXPECT_EQ(s.GetTriggerParameterNames().back(), "NewTrigger_1");
  EXPECT_FALSE(s.GetTrigger("NewTrigger_1"));
  s.SetTrigger("Jump");
  s.ResetAllTriggers();
  EXPECT_FALSE(s.GetTrigger("Jump"));
  EXPECT_EQ(s.GetTriggerParameterNames().size(), 2u);
}

// Each kind counts its own names. The two bools get 0 and 1, while the first float and the first
// int both start again at 0 although other parameters already exist.
TEST_F(ParameterStoreTest, InspectorAidsNameNewParametersByCountAndResetKeepsNames) {
  auto& s = Store();
  s.AddBoolParameter();
  s.AddBoolParameter();
  s.AddFloatParameter();
  s.AddIntParameter();
  EXPECT_EQ(s.GetBoolParameterNames(), (std::vector<std::string>{"NewBoolParam_0", "NewBoolParam_1"}));
  EXPECT_EQ(s.GetFloatParameterNames(), (std::vector<std::string>{"NewFloatParam_0"}));
  EXPECT_EQ(s.GetIntParameterNames(), (std::vector<std::string>{"NewIntParam_0"}));

  s.SetBool("NewBoolParam_0", true);
  s.SetFloat("NewFloatParam_0", 3);
  s.SetInt("NewIntParam_0", 4);
  s.SetTrigger("Go");
  // Values return to false, 0 and inactive, but the names stay, so a parameter list built from
  // them keeps its entries.
  s.ResetAllParameters();
  EXPECT_FALSE(s.GetBool("NewBoolParam_0"));
  EXPECT_EQ(s.GetFloat("NewFloatParam_0"), 0.f);
  EXPECT_EQ(s.GetInt("NewIntParam_0"), 0);
  EXPECT_FALSE(s.GetTrigger("Go"));
  EXPECT_EQ(s.GetBoolParameterNames().size(), 2u);
}

// Compares the whole log, so an extra or reordered line fails too. Bools print as True or False,
// and floats drop trailing zeros: 1.5 stays "1.5" and 0 becomes "0".
TEST_F(ParameterStoreTest, LogAllParametersListsEveryKindInOrder) {
  auto& s = Store();
  s.SetBool("IsMoving", true);
  s.SetFloat("Speed", 1.5f);
  s.SetFloat("Zero", 0);
  s.SetInt("Lives", 3);
  s.SetTrigger("Jump");
  // Drops whatever the set-up or the setters may have logged, leaving only the listing to compare.
  log->Clear();
  s.LogAllParameters();
  std::vector<std::string> lines;
  for (auto& l : log->lines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"=== State Machine Parameters ===", "Bool Parameters:",
                                             "  IsMoving: True", "Float Parameters:", "  Speed: 1.5",
                                             "  Zero: 0", "Int Parameters:", "  Lives: 3", "Active Triggers:",
                                             "  Jump"}));
}

class ConditionTest : public sm_test::StateMachineTest {};

// A guard without a name must answer false before it looks anything up. Otherwise the bool guard,
// which expects false, would be met by the default value of a missing parameter.
TEST_F(ConditionTest, EmptyNamesAreNeverMetAndNeverReachTheStore) {
  sm::BoolCondition b;
  b.ExpectedValue = false;  // would be met by any unset name
  sm::FloatCondition f;
  f.Comparison = Cmp::LessOrEqual;
  sm::TriggerCondition t;
  EXPECT_FALSE(b.IsMet());
  EXPECT_FALSE(f.IsMet());
  EXPECT_FALSE(t.IsMet());
  // FindFirst only looks. Asking through Instance() would create the store and defeat the check.
  EXPECT_FALSE(engine->FindFirst<sm::StateMachineParameters>()) << "no store was created";
}

TEST_F(ConditionTest, BoolAndTriggerConditionsReadTheStore) {
  // An unset bool reads false, so a guard that expects false is met before anybody sets the name,
  // and one that expects true is not.
  EXPECT_TRUE(sm_test::BoolIs("NeverSet", false)->IsMet());
  EXPECT_FALSE(sm_test::BoolIs("NeverSet", true)->IsMet());
  Store().SetBool("IsMoving", true);
  EXPECT_TRUE(sm_test::BoolIs("IsMoving")->IsMet());
  EXPECT_FALSE(sm_test::BoolIs("IsMoving", false)->IsMet());

  auto jump = sm_test::TriggerIs("Jump");
  EXPECT_FALSE(jump->IsMet());
  Store().SetTrigger("Jump");
  EXPECT_TRUE(jump->IsMet());
  EXPECT_TRUE(jump->IsMet()) << "checking does not consume the trigger";
  Store().ResetAllTriggers();
  EXPECT_FALSE(jump->IsMet());
}

// Equal is approximate and its tolerance scales with the values. Near 1, a gap of about 5e-7
// passes and one of about 2e-6 does not. Near 0 the tolerance almost vanishes: 1e-40 already
// differs from 0, while 1e-45, which rounds to the smallest float above zero, still counts as
// equal. NaN equals nothing.
TEST_F(ConditionTest, FloatComparisons) {
  struct Case {
    float v;
    Cmp cmp;
    float c;
    bool met;
  };
  // The last row casts 7 to the enum and expects false although 5 is greater than 0, so an
  // unrecognised comparison must not fall back to Greater.
  const Case cases[] = {
      {1.f, Cmp::Greater, 0.f, true},         {0.f, Cmp::Greater, 0.f, false},
      {-1.f, Cmp::Less, 0.f, true},           {0.f, Cmp::Less, 0.f, false},
      {0.f, Cmp::GreaterOrEqual, 0.f, true},  {-0.1f, Cmp::GreaterOrEqual, 0.f, false},
      {0.f, Cmp::LessOrEqual, 0.f, true},     {0.1f, Cmp::LessOrEqual, 0.f, false},
      {1.0000005f, Cmp::Equal, 1.f, true},    {1.000002f, Cmp::Equal, 1.f, false},
      {0.f, Cmp::Equal, 0.f, true},           {1e-40f, Cmp::Equal, 0.f, false},
      {1e-45f, Cmp::Equal, 0.f, true},        {std::nanf(""), Cmp::Equal, 0.f, false},
      {5.f, static_cast<Cmp>(7), 0.f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.v << " cmp " << static_cast<int>(k.cmp) << " " << k.c);
    // Overwrites the same name on each pass, so every row reads its own value from the one store.
    Store().SetFloat("Speed", k.v);
    sm::FloatCondition f;
    f.FloatParameterName = "Speed";
    f.Comparison = k.cmp;
    f.CompareValue = k.c;
    EXPECT_EQ(f.IsMet(), k.met);
  }
  // CompareValue keeps its default here. The guard is met because that default matches the 0 read
  // for an unset name.
  sm::FloatCondition unset;
  unset.FloatParameterName = "NeverSet";
  unset.Comparison = Cmp::Equal;
  EXPECT_TRUE(unset.IsMet()) << "a name never set reads 0";
}

// Labels spell the comparison by its enumerator name, not as a symbol, and write bools as True or
// False.
TEST_F(ConditionTest, InspectorLabels) {
  sm::FloatCondition f;
  f.FloatParameterName = "Speed";
  f.Comparison = Cmp::GreaterOrEqual;
  f.CompareValue = 0.5f;
  EXPECT_EQ(sm_test::BoolIs("IsMoving", false)->GetConditionName(), "Bool: IsMoving == False");
  EXPECT_EQ(f.GetConditionName(), "Float: Speed GreaterOrEqual 0.5");
  EXPECT_EQ(sm_test::TriggerIs("Jump")->GetConditionName(), "Trigger: Jump");
}

// The call counts prove the short circuit, which the result alone cannot: AND with false, true
// gives false either way, but only a stopping loop leaves the second guard at 0 calls. Order
// therefore matters, and cheap or decisive guards pay off in front.
TEST_F(ConditionTest, AndStopsAtTheFirstFailureAndOrAtTheFirstSuccess) {
  struct Case {
    StateTransition::TransitionLogic logic;
    bool first, second;
    bool result;
    int secondCalls;
  };
  using L = StateTransition::TransitionLogic;
  const Case cases[] = {{L::AND, false, true, false, 0}, {L::AND, true, true, true, 1}, {L::AND, true, false, false, 1},
                        {L::OR, true, false, true, 0},   {L::OR, false, true, true, 1}, {L::OR, false, false, false, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "logic " << static_cast<int>(k.logic) << " " << k.first << k.second);
    auto a = std::make_shared<CountingCondition>(k.first);
    auto b = std::make_shared<CountingCondition>(k.second);
    // The transition shares ownership of the guards, so `a` and `b` still see the counts made
    // inside CanTransition. The states can be null because only the guards are evaluated.
    StateTransition t = sm_test::Transition(nullptr, nullptr, {a, b}, k.logic);
    EXPECT_EQ(t.CanTransition(), k.result);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, k.secondCalls);
  }
  // An empty list is a special case: "all of none" would usually be true, and such a transition
  // would then fire at once.
  EXPECT_FALSE(StateTransition().CanTransition()) << "no guards never fires on its own";
  EXPECT_FALSE(sm_test::Transition(nullptr, nullptr, {nullptr}).CanTransition()) << "an empty slot is not met";
  auto yes = std::make_shared<CountingCondition>(true);
  // Under OR a null slot counts as false and evaluation goes on to the next guard, while under AND
  // the same slot blocks the transition.
  EXPECT_TRUE(sm_test::Transition(nullptr, nullptr, {nullptr, yes}, L::OR).CanTransition());
}

// New guards go to the end, so the indexes follow the calls. The casts check the concrete kind,
// and a new bool guard expects true by default.
TEST_F(ConditionTest, EditorAidsAppendNewGuards) {
  StateTransition t;
  t.AddBoolCondition();
  t.AddFloatCondition();
  t.AddTriggerCondition();
  ASSERT_EQ(t.Conditions().size(), 3u);
  auto* b = dynamic_cast<sm::BoolCondition*>(t.Conditions()[0].get());
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->ExpectedValue);
  EXPECT_TRUE(dynamic_cast<sm::FloatCondition*>(t.Conditions()[1].get()));
  EXPECT_TRUE(dynamic_cast<sm::TriggerCondition*>(t.Conditions()[2].get()));
}

// Transitions in data: each guard keeps its kind; bad entries are named by file and field.
TEST_F(ConditionTest, TransitionsLoadFromSceneData) {
  WriteAsset("sm/Idle.json", R"({"type": "IdleState"})");
  WriteAsset("sm/Move.json", R"({"type": "MovingState"})");
  // The null entry is deliberate. It keeps its slot, so there are four conditions and the trigger
  // sits at index 3, not 2.
  WriteAsset("scenes/s.json", R"({"objects": [{"name": "C", "components": [{"type": "StateMachine",
    "InitialState": "sm/Idle.json", "States": ["sm/Idle.json", "sm/Move.json"],
    "Transitions": [{"FromState": "sm/Idle.json", "ToState": "sm/Move.json", "Logic": "OR", "conditions": [
      {"kind": "Bool", "BoolParameterName": "IsMoving", "ExpectedValue": false},
      {"kind": "Float", "FloatParameterName": "Speed", "Comparison": "Equal", "CompareValue": 2},
      null,
      {"kind": "Trigger", "TriggerParameterName": "Jump"}]}]}]}]})");
  std::vector<std::string> errors;
  ASSERT_TRUE(eng::LoadSceneAsset(*engine, "scenes/s.json", -1, &errors));
  // The streamed message is evaluated only when the expectation fails, which means errors is not
  // empty and front() is valid.
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto* m = engine->FindFirst<sm::StateMachine>();
  ASSERT_TRUE(m);
  ASSERT_EQ(m->Transitions.size(), 1u);
  const StateTransition& t = m->Transitions[0];
  // Compares pointers: the path in FromState and the same path in States must resolve to one
  // shared state object, not to two equal copies.
  EXPECT_EQ(t.FromState, m->States[0]);
  EXPECT_EQ(t.ToState, m->States[1]);
  EXPECT_EQ(t.Logic, StateTransition::TransitionLogic::OR);
  ASSERT_EQ(t.Conditions().size(), 4u);
  auto* b = dynamic_cast<sm::BoolCondition*>(t.Conditions()[0].get());
  auto* f = dynamic_cast<sm::FloatCondition*>(t.Conditions()[1].get());
  auto* g = dynamic_cast<sm::TriggerCondition*>(t.Conditions()[3].get());
  ASSERT_TRUE(b && f && g);
  EXPECT_FALSE(b->ExpectedValue);
  EXPECT_EQ(f->Comparison, Cmp::Equal);
  EXPECT_EQ(f->CompareValue, 2.f);
  EXPECT_EQ(t.Conditions()[2], nullptr);
  EXPECT_EQ(g->TriggerParameterName, "Jump");

  // One transition holds three different faults: an unknown kind, a missing kind, and a known kind
  // with an unknown field. Expecting exactly three errors shows that loading carries on past each
  // bad guard instead of stopping at the first.
  WriteAsset("scenes/bad.json", R"({"objects": [{"name": "C", "components": [{"type": "StateMachine",
    "Transitions": [{"conditions": [{"kind": "Sometimes"}, {"BoolParameterName": "X"},
                                    {"kind": "Bool", "Nope": 1}]}]}]}]})");
  // The vector is reused, so it is emptied to make the count of three belong to this load alone.
  errors.clear();
  eng::LoadSceneAsset(*engine, "scenes/bad.json", -1, &errors);
  std::string all;
  for (auto& e : errors) all += e + "\n";
  ASSERT_EQ(errors.size(), 3u) << all;
  EXPECT_NE(all.find("scenes/bad.json"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown condition kind \"Sometimes\""), std::string::npos) << all;
  // Indexes in the reported path start at 0, so conditions/1 is the second guard, the one without
  // a kind.
  EXPECT_NE(all.find("/Transitions/0/conditions/1/kind"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown field \"Nope\""), std::string::npos) << all;
}

}  // namespace
