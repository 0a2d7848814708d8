// The property action: members found by component type name and member name, written at once or
// tweened, recorded and written back.
#include "media_fixture.h"

#include "TriggerSystem/Actions/PropertyAction.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace media_test {
namespace {

using Kind = PropertyType;

// A component with one public member of each kind, a property and a field that share a name, a
// read-only property and private run-time state.
class Dial : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Dial>& t) {
    t.Field("speed", &Dial::speedField);
    t.Property(
        "speed", [](const Dial& d) { return d.speedProperty; }, [](Dial& d, float v) { d.speedProperty = v; });
    t.Field("level", &Dial::level);
    t.Field("on", &Dial::on);
    t.Field("tint", &Dial::tint);
    t.Field("offset", &Dial::offset);
    t.Field("label", &Dial::label);
    t.State("secret", &Dial::secret);
    t.Getter("reading", [](const Dial& d) { return d.secret; });
  }
  float speedField = 1;
  float speedProperty = 2;
  int level = 3;
  bool on = false;
  eng::Color tint{0, 0, 0, 1};
  glm::vec3 offset{0};
  std::string label = "idle";
  float secret = 7;
};

class PropertyActionTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    eng::Registry::Get().Register<Dial>("Dial");
  }
  // A dial on its own object and an action on another that points at it.
  PropertyAction& MakeAction(Kind kind, const std::string& member, Dial** dial = nullptr) {
    eng::Object& target = engine->CreateObject("Machine");
    Dial* d = target.AddComponent<Dial>();
    if (dial) *dial = d;
    auto* a = engine->CreateObject("Lever").AddComponent<PropertyAction>();
    a->targetObject = &target;
    a->componentName = "Dial";
    a->propertyName = member;
    a->propertyType = kind;
    a->animate = false;
    return *a;
  }
};

TEST_F(PropertyActionTest, EachKindIsWrittenAtOnceAndResetToItsRecordedValue) {
  Dial* d = nullptr;
  PropertyAction& speed = MakeAction(Kind::Float, "speed", &d);
  speed.floatValue = 9;
  Frames(1);
  ASSERT_EQ(speed.targetComponent(), d);
  EXPECT_TRUE(speed.memberIsProperty());  // the property wins over the field of the same name
  Fire(speed);
  EXPECT_FLOAT_EQ(d->speedProperty, 9);
  EXPECT_FLOAT_EQ(d->speedField, 1);
  speed.OnTriggerReset();
  EXPECT_FLOAT_EQ(d->speedProperty, 2);

  struct Case {
    Kind kind;
    const char* member;
  };
  for (const Case c : {Case{Kind::Int, "level"}, Case{Kind::Bool, "on"}, Case{Kind::Color, "tint"},
                       Case{Kind::Vector3, "offset"}, Case{Kind::String, "label"}}) {
    SCOPED_TRACE(c.member);
    PropertyAction& a = MakeAction(c.kind, c.member, &d);
    a.intValue = -4;
    a.boolValue = true;
    a.colorValue = {1, 0.5f, 0, 0.5f};
    a.vector3Value = {1, 2, 3};
    a.stringValue = "armed";
    a.animate = true;  // bools and strings are never tweened; the others take their duration
    a.duration = 0.5f;
    Frames(1);
    Fire(a);
    Run(0.6f);
    EXPECT_EQ(d->level, c.kind == Kind::Int ? -4 : 3);
    EXPECT_EQ(d->on, c.kind == Kind::Bool);
    EXPECT_EQ(d->tint, (c.kind == Kind::Color ? eng::Color{1, 0.5f, 0, 0.5f} : eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(d->offset, c.kind == Kind::Vector3 ? glm::vec3(1, 2, 3) : glm::vec3(0));
    EXPECT_EQ(d->label, c.kind == Kind::String ? "armed" : "idle");
    a.OnTriggerReset();
    Run(0.6f);
    EXPECT_EQ(d->level, 3);
    EXPECT_FALSE(d->on);
    EXPECT_EQ(d->tint, (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(d->offset, glm::vec3(0));
    EXPECT_EQ(d->label, "idle");
  }
}

TEST_F(PropertyActionTest, AnIntTweenTakesWholeStepsFromTheCurrentValue) {
  Dial* d = nullptr;
  PropertyAction& a = MakeAction(Kind::Int, "level", &d);
  a.intValue = 13;
  a.animate = true;
  a.duration = 1;
  a.easeType = eng::Ease::Linear;
  Frames(1);
  d->level = 5;  // the tween starts from the value the member has when fired
  Fire(a);
  std::vector<int> seen;
  for (int i = 0; i < 25; ++i) {
    engine->Step(0.05f);
    if (seen.empty() || seen.back() != d->level) seen.push_back(d->level);
  }
  ASSERT_GE(seen.size(), 6u);
  EXPECT_GE(seen.front(), 5);
  EXPECT_EQ(seen.back(), 13);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST_F(PropertyActionTest, AStartFiringComesAfterTheRecordSoAResetTweensBackToTheFirstFrameValue) {
  Dial* d = nullptr;
  PropertyAction& a = MakeAction(Kind::Vector3, "offset", &d);
  d->offset = {1, 1, 1};
  a.vector3Value = {5, 1, 1};
  a.startTriggered = true;
  a.animate = true;
  a.duration = 0.5f;
  a.easeType = eng::Ease::Linear;
  Frames(1);
  EXPECT_EQ(std::get<glm::vec3>(a.originalValue()), glm::vec3(1, 1, 1));
  Run(0.6f);
  EXPECT_EQ(d->offset, glm::vec3(5, 1, 1));
  a.OnTriggerReset();
  Run(0.25f);
  EXPECT_GT(d->offset.x, 1.5f);
  EXPECT_LT(d->offset.x, 4.5f);
  Run(0.3f);
  EXPECT_EQ(d->offset, glm::vec3(1, 1, 1));
}

TEST_F(PropertyActionTest, WithoutCanResetTheValueStaysButTheTweenStops) {
  Dial* d = nullptr;
  PropertyAction& a = MakeAction(Kind::Float, "speed", &d);
  a.floatValue = 12;
  a.animate = true;
  a.canReset = false;
  Frames(1);
  Fire(a);
  Run(0.5f);
  const float reached = d->speedProperty;
  EXPECT_GT(reached, 2);
  EXPECT_LT(reached, 12);
  a.OnTriggerReset();
  Run(1);
  EXPECT_FLOAT_EQ(d->speedProperty, reached);
}

TEST_F(PropertyActionTest, MembersThatCannotTakeTheValueAreLeftAlone) {
  Dial* d = nullptr;
  struct Case {
    Kind kind;
    const char* member;
    bool found;
    const char* warning;  // null: none
  };
  const Case cases[] = {
      {Kind::Float, "secret", false, nullptr},         // private run-time state
      {Kind::Float, "nothing", false, nullptr},        // no such member
      {Kind::Float, "Speed", false, nullptr},          // names are exact
      {Kind::Float, "reading", true, "read-only"},     // a property without a setter
      {Kind::Float, "level", true, "holds int, not float"},  // no conversion
      {Kind::Int, "speed", true, "holds float, not int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    log->Clear();
    PropertyAction& a = MakeAction(c.kind, c.member, &d);
    a.floatValue = 40;
    a.intValue = 40;
    a.animate = true;
    Frames(1);
    EXPECT_EQ(a.targetComponent(), d);
    EXPECT_EQ(a.hasMember(), c.found);
    EXPECT_EQ(c.warning != nullptr, log->Count(eng::LogLevel::Warning) == 1);
    if (c.warning) {
      EXPECT_TRUE(log->Contains(c.warning));
      EXPECT_TRUE(log->Contains("Dial." + std::string(c.member)));
    }
    const int before = tweens->activeCount();
    Fire(a);
    EXPECT_EQ(tweens->activeCount(), before);  // no tween is made for a member that cannot take it
    Run(1.1f);
    a.OnTriggerReset();
    EXPECT_FLOAT_EQ(d->speedField, 1);
    EXPECT_FLOAT_EQ(d->speedProperty, 2);
    EXPECT_EQ(d->level, 3);
    EXPECT_FLOAT_EQ(d->secret, 7);
  }
}

TEST_F(PropertyActionTest, AMissingComponentIsLookedForAgainAtEachFiring) {
  eng::Object& self = engine->CreateObject("Self");
  auto* a = self.AddComponent<PropertyAction>();
  a->componentName = "Dial";
  a->propertyName = "label";
  a->propertyType = Kind::String;
  a->stringValue = "found";
  Frames(1);
  EXPECT_EQ(a->targetObject.get(), &self);  // defaults to its own object
  EXPECT_EQ(a->targetComponent(), nullptr);
  Fire(*a);
  a->OnTriggerReset();  // nothing recorded: nothing written back
  Dial* d = self.AddComponent<Dial>();
  Fire(*a);
  EXPECT_EQ(a->targetComponent(), d);
  EXPECT_EQ(d->label, "found");
  a->OnTriggerReset();
  EXPECT_EQ(d->label, "idle");  // recorded by that firing's lookup, before its write
}

TEST_F(PropertyActionTest, AComponentDestroyedDuringATweenIsNotWritten) {
  Dial* d = nullptr;
  PropertyAction& a = MakeAction(Kind::Color, "tint", &d);
  a.animate = true;
  Frames(1);
  Fire(a);
  Run(0.3f);
  engine->DestroyImmediate(d);
  Run(1);
  EXPECT_EQ(a.targetComponent(), nullptr);
  a.OnTriggerReset();
  Fire(a);  // looks again, finds nothing
  Run(0.2f);
}

}  // namespace
}  // namespace media_test
