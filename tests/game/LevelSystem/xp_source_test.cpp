// XP sources: what makes them grant, how often, their feedback and their removal.
#include "LevelSystem/Components/XPSource.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/physics2d.h"
#include "level_fixture.h"

namespace level_test {
namespace {

using LevelSystem::Components::XPSource;
using Grant = XPSource::XPGrantType;
using Trigger = XPSource::TriggerType;

// Tests drive XP sources by calling their contact hooks directly or by stepping frames, then
// compare the manager's total with what the source's own events reported. MakeSource wires those
// events to granted and amounts, which every source made in a test shares. SetUp creates the
// manager before a test can make a source, so a grant has somewhere to go. The last test leaves
// the hooks alone and lets the physics module produce the contact from a loaded scene.
class SourceTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    manager = &MakeManager(nullptr);
  }
  // The amount is left at its default, which is why one grant shows up as 10 in the totals below.
  // The listeners add to the fixture's counters, so a test that makes several sources has to reset
  // or tell apart what they recorded.
  XPSource& MakeSource(Grant g, Trigger t, const char* name = "Pickup") {
    eng::Object& o = engine->CreateObject(name);
    XPSource* s = o.AddComponent<XPSource>();
    s->grantType = g;
    s->triggerType = t;
    s->OnXPGranted.AddListener([this] { ++granted; });
    s->OnXPAmountGranted.AddListener([this](int a) { amounts.push_back(a); });
    return *s;
  }
  // Each call makes a new object, so two calls with "Player" are contacts with two different
  // colliders. A one-time source must still refuse the second.
  eng::Collider& Other(const char* tag) {
    eng::Object& o = engine->CreateObject("Other");
    o.SetTag(tag);
    return *o.AddComponent<eng::BoxCollider>();
  }
  LevelManager* manager = nullptr;
  int granted = 0;
  std::vector<int> amounts;
};

TEST_F(SourceTest, AOneTimeZoneGrantsOnceToThePlayerAndShrinksAway) {
  XPSource& s = MakeSource(Grant::OneTime, Trigger::OnTriggerEnter);
  // The Ref turns false once the object is destroyed, so it can be tested after the removal, when
  // the reference s can no longer be used.
  eng::Ref<eng::Object> pickup = &s.object();
  eng::Component& hooks = s;
  hooks.OnTriggerEnter(Other("Enemy"));
  EXPECT_EQ(granted, 0);
  hooks.OnTriggerEnter(Other("Player"));
  hooks.OnTriggerEnter(Other("Player"));
  EXPECT_EQ(manager->TotalXP(), 10);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(amounts, std::vector<int>{10});
  // After 0.15 s the pickup still exists in mid-animation, and after 0.35 s in all it must be
  // gone. The total stays at 10, so the removal itself grants nothing.
  Frames(15, 0.01f);
  EXPECT_NE(pickup->transform().localScale().x, 1.f);  // InBack first swells, then shrinks
  Frames(20, 0.01f);
  EXPECT_FALSE(pickup);
  EXPECT_EQ(manager->TotalXP(), 10);
}

TEST_F(SourceTest, ZonesAndCollisionsIn2DAnd3DGrantOnlyForTheirOwnTriggerType) {
  struct Case {
    const char* name;
    Trigger type;
    std::string tag;
    int expected;  // of four contacts: 3D zone, 2D zone, 3D collision, 2D collision, all tagged "Player"
  };
  // A contact counts when both its kind and its tag fit. The "zone" row accepts the 3D and 2D zone
  // hooks and drops both collisions, giving 2. An empty tag accepts anyone, while "Enemy" rejects
  // all four contacts.
  const Case cases[] = {{"zone", Trigger::OnTriggerEnter, "Player", 2},
                        {"collision", Trigger::OnCollisionEnter, "Player", 2},
                        {"collision, other tag", Trigger::OnCollisionEnter, "Enemy", 0},
                        {"collision, any tag", Trigger::OnCollisionEnter, "", 2},
                        {"manual", Trigger::Manual, "Player", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is shared and earlier sources stay in the scene, so it starts from 0 for each
    // case. Only the new source's hooks are called below.
    granted = 0;
    XPSource& s = MakeSource(Grant::Repeatable, c.type);
    s.targetTag = c.tag;
    eng::Object& player = engine->CreateObject("Player");
    player.SetTag("Player");
    auto* box = player.AddComponent<eng::BoxCollider>();
    auto* circle = player.AddComponent<eng::CircleCollider2D>();
    eng::Collision hit;
    hit.collider = box;
    eng::Collision2D hit2;
    hit2.collider = circle;
    eng::Component& hooks = s;
    hooks.OnTriggerEnter(*box);
    hooks.OnTriggerEnter2D(*circle);
    hooks.OnCollisionEnter(hit);
    hooks.OnCollisionEnter2D(hit2);
    EXPECT_EQ(granted, c.expected);
  }
}

TEST_F(SourceTest, AManualOneTimeSourceStaysAndGrantsAgainAfterAReset) {
  XPSource& s = MakeSource(Grant::OneTime, Trigger::Manual);
  s.GrantXP();
  s.GrantXP();
  EXPECT_EQ(manager->TotalXP(), 10);
  // This waits 0.6 s, longer than the 0.35 s within which the zone pickup above vanishes, so a
  // shrink started by mistake would show in the scale.
  Frames(60, 0.01f);
  EXPECT_FLOAT_EQ(s.transform().localScale().x, 1.f);
  // The reset clears the collected mark but not the XP already given: the total goes from 10 to
  // 20.
  s.ResetSource();
  s.GrantXP();
  EXPECT_EQ(manager->TotalXP(), 20);
  EXPECT_EQ(granted, 2);
}

TEST_F(SourceTest, ARepeatableTimerGrantsEveryIntervalWithAPunchThatEndsAtTheOldSize) {
  XPSource& s = MakeSource(Grant::Repeatable, Trigger::Timer);
  s.timerInterval = 0.5f;
  // Six intervals of 0.5 s fit into 3 s, and six grants of 10 make 60.
  Frames(30, 0.1f);  // 3 s
  EXPECT_EQ(manager->TotalXP(), 60);
  // Quick grants finish the running punch first, so the size comes back.
  for (int i = 0; i < 5; ++i) {
    s.GrantXP();
    Frames(1, 0.05f);
  }
  // One more second lets the last punch run out before the size is compared.
  Frames(20, 0.05f);
  EXPECT_FLOAT_EQ(s.transform().localScale().x, 1.f);
}

TEST_F(SourceTest, ACooldownSourceIgnoresContactsUntilItsTimeHasPassed) {
  XPSource& s = MakeSource(Grant::Cooldown, Trigger::OnCollisionEnter);
  s.cooldownTime = 1;
  eng::Collision hit;
  hit.collider = &Other("Player");
  eng::Component& hooks = s;
  hooks.OnCollisionEnter(hit);  // the first is always allowed
  // Contacts come at 0.5 s, 0.9 s and 1.1 s after the first. The refused ones must not restart the
  // cooldown, or the one at 1.1 s would be refused too. It stays clear of 1.0 s because summed
  // steps of 0.1f need not hit that value exactly.
  Frames(5, 0.1f);
  hooks.OnCollisionEnter(hit);
  Frames(4, 0.1f);
  hooks.OnCollisionEnter(hit);  // 0.9 s after
  EXPECT_EQ(granted, 1);
  Frames(2, 0.1f);
  hooks.OnCollisionEnter(hit);
  EXPECT_EQ(granted, 2);
}

TEST_F(SourceTest, CustomGrantsAndTheAmount) {
  XPSource& s = MakeSource(Grant::OneTime, Trigger::OnTriggerEnter);
  // Amounts below 1 are raised to 1, so both 0 and -7 read back as 1.
  s.SetXPAmount(0);
  EXPECT_EQ(s.XPAmount(), 1);
  s.SetXPAmount(-7);
  EXPECT_EQ(s.XPAmount(), 1);
  s.SetXPAmount(25);
  // A custom amount of 0 falls back to the source's own amount, here 25. The next call gives 40,
  // which makes 65 in total.
  s.GrantCustomXP(0);
  s.GrantCustomXP(40);
  EXPECT_EQ(amounts, (std::vector<int>{25, 40}));
  EXPECT_EQ(manager->TotalXP(), 65);
  EXPECT_FALSE(s.HasBeenCollected());  // custom grants leave the source unmarked and in place
  Frames(60, 0.01f);
  EXPECT_FLOAT_EQ(s.transform().localScale().x, 1.f);
}

TEST_F(SourceTest, FirstFrameAndDestructionGrantButUnloadingGrantsNothing) {
  eng::Object& first = MakeSource(Grant::Repeatable, Trigger::OnEnable).object();
  XPSource& onDestroy = MakeSource(Grant::OneTime, Trigger::OnDestroy, "Crate");
  // The OnEnable source grants during this first frame, while the OnDestroy source adds nothing as
  // long as it lives.
  Frames(1);
  EXPECT_EQ(manager->TotalXP(), 10);
  first.SetActive(false);
  first.SetActive(true);
  Frames(1);
  EXPECT_EQ(manager->TotalXP(), 10);  // once per component, not per activation
  engine->Destroy(&onDestroy.object());
  Frames(1);
  EXPECT_EQ(manager->TotalXP(), 20);
  // A scene load frees the sources without a grant; the manager survives it.
  MakeSource(Grant::OneTime, Trigger::OnDestroy, "Crate2");
  WriteAsset("scenes/empty.json", R"({"name": "Empty", "objects": []})");
  engine->LoadSceneFileNow("scenes/empty.json");
  EXPECT_EQ(manager->TotalXP(), 20);
  int changes = 0;
  // The count is taken from the static event because the manager is not read again once the engine
  // is gone.
  auto token = LevelManager::OnXPChanged.Subscribe([&](int, int) { ++changes; });
  MakeSource(Grant::OneTime, Trigger::OnDestroy, "Crate3");
  engine.reset();  // shutting down grants nothing either
  // The listener holds a reference to the local counter, so it has to be removed before the test
  // returns.
  LevelManager::OnXPChanged.Unsubscribe(token);
  EXPECT_EQ(changes, 0);
}

TEST_F(SourceTest, APlayerFallingIntoARealZoneCollectsIt) {
  engine->AddModule(std::make_unique<eng::PhysicsWorld>());
  // The zone reaches up to y = 1 and the sphere's lowest point starts at 2.5, so the player falls
  // 1.5 units before touching it. The 120 frames below give it 2 s. The source names no grant type
  // or tag, so this also relies on the defaults.
  WriteAsset("scenes/zone.json", R"({"name": "Zone", "objects": [
    {"name": "Coin", "position": [0, 0, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
      {"type": "XPSource", "triggerType": "OnTriggerEnter", "xpAmount": 15}]},
    {"name": "Player", "tag": "Player", "position": [0, 3, 0], "components": [
      {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}]})");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/zone.json"), nullptr);
  // The message is built only when the check fails, and then the log holds at least one line to
  // index.
  ASSERT_EQ(log->Count(eng::LogLevel::Error), 0) << log->lines()[0].text;
  Frames(120, 1.f / 60.f);
  EXPECT_EQ(manager->TotalXP(), 15);
  EXPECT_EQ(engine->FindObjectByName("Coin"), nullptr);
}

}  // namespace
}  // namespace level_test
