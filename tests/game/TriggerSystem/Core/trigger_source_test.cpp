// What a trigger source notices and whom it fires: its countdown, its distance watch, its
// contact filter, the once and auto-reset rules, and a target list that changes mid-firing.
#include "../trigger_fixture.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/physics/collider.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/debug_draw.h"

namespace trigger_test {
namespace {

// Builds the sources that the tests below drive in three ways: by stepping the engine, by calling
// contact hooks directly, or by calling ManualTrigger and FireTrigger. The targets are recording
// actions, so each expectation is read from a Tally: how often the target executed or was reset,
// and the firing records it received.
class SourceTest : public TriggerTest {
 protected:
  // Gives the source one target on an object of its own, named after the source, which writes into
  // the caller's tally. Whatever a test does not set afterwards keeps the component's default, and
  // several expectations below rest on those defaults.
  TriggerSource& MakeSource(TriggerType type, Tally& tally, const std::string& name = "Source") {
    auto* s = engine->CreateObject(name).AddComponent<TriggerSource>();
    s->triggerType = type;
    s->AddTarget(&MakeAction(tally, name + "Target"));
    return *s;
  }
  // Firing times, in frames of 0.125 s.
  static std::vector<int> FiringFrames(const Tally& t) {
    std::vector<int> out;
    // Rounds to the nearest frame instead of truncating, so a time a hair below a frame boundary
    // still counts as that frame: 1 s / 0.125 s gives frame 8.
    for (auto& r : t.records) out.push_back(static_cast<int>(std::lround(r.triggerTime / 0.125f)));
    return out;
  }
};

struct TimeCase {
  const char* name;
  float after;
  bool repeat;
  float interval;
  bool once;
  int frames;
  std::vector<int> firings;  // frame numbers (0.125 s each)
};

// Frame numbers follow from 0.125 s per frame. A first countdown of 1 s ends on frame 8, and an
// interval of 2 s adds 16 frames, giving 8, 24 and 40. The negative countdown fires on frame 1 and
// its interval of 0.5 s adds 4 frames, giving 1, 5 and 9.
TEST_F(SourceTest, CountdownRules) {
  const TimeCase cases[] = {
      {"a plain countdown fires at its time, then on every frame", 1, false, 1, false, 11, {8, 9, 10, 11}},
      {"repeat counts from each firing", 1, true, 2, false, 44, {8, 24, 40}},
      {"a repeat interval of 0 fires every frame", 1, true, 0, false, 11, {8, 9, 10, 11}},
      {"a countdown of 0 fires from the first frame on", 0, false, 1, false, 4, {1, 2, 3, 4}},
      {"a negative countdown fires on the first frame", -3, true, 0.5f, false, 9, {1, 5, 9}},
      {"once holds the countdown", 0.5f, true, 0.5f, true, 24, {4}},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case starts the clock at zero again; otherwise the expected frame
    // numbers would depend on the cases before it. The tween module has to be added again with it.
    MakeEngine();
    engine->AddModule(std::make_unique<eng::TweenSystem>());
    Tally tally;
    TriggerSource& s = MakeSource(TriggerType::Time, tally);
    s.triggerAfterSeconds = c.after;
    s.repeat = c.repeat;
    s.repeatInterval = c.interval;
    s.triggerOnce = c.once;
    // The frame count is part of the expectation, because the whole list is compared. The once
    // case runs 20 frames past its only firing to show that nothing follows.
    for (int i = 0; i < c.frames; ++i) engine->Step(0.125f);
    EXPECT_EQ(FiringFrames(tally), c.firings);
    for (auto& r : tally.records) {
      // A record names the source's object, not the component, and a countdown has no object that
      // caused it.
      EXPECT_EQ(r.source.get(), &s.object());
      EXPECT_EQ(r.triggeredBy.get(), nullptr);
    }
  }
}

TEST_F(SourceTest, ResetArmsTheCountdownAgain) {
  // Frames of 0.125 s: the countdown of 1 s runs out on frame 8; the reset after frame 16 arms
  // it again, so it runs out on frame 24. Without triggerOnce the spent countdown fires on
  // every frame in between.
  const std::pair<bool, std::vector<int>> cases[] = {
      {false, {8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
      {true, {8, 24}},
  };
  for (const auto& [once, firings] : cases) {
    SCOPED_TRACE(once ? "once" : "plain");
    MakeEngine();
    engine->AddModule(std::make_unique<eng::TweenSystem>());
    Tally tally;
    TriggerSource& s = MakeSource(TriggerType::Time, tally);
    s.triggerOnce = once;
    // No countdown is set here, so the default of 1 s applies. The 2 s run is 16 frames and ends 8
    // frames after the countdown has run out.
    Run(2);
    s.ResetTrigger();
    // ResetTrigger clears the source's own flag, puts the full countdown back on the timer and
    // passes the reset on to the target once, with or without triggerOnce.
    EXPECT_FALSE(s.hasTriggered());
    EXPECT_FLOAT_EQ(s.timeTimer(), 1.f);
    EXPECT_EQ(tally.resets, 1);
    Run(2);
    EXPECT_EQ(FiringFrames(tally), firings);
  }
}

// The countdown runs on scaled time, so 3 s at scale 0 take nothing off a countdown of 0.5 s.
TEST_F(SourceTest, PausedGameHoldsTheCountdown) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Time, tally);
  s.triggerAfterSeconds = 0.5f;
  engine->time().SetTimeScale(0);
  Run(3);
  EXPECT_EQ(tally.executed, 0);
  engine->time().SetTimeScale(1);
  Run(0.5f);
  // Exactly 1 also proves that no paused time was counted: a spent plain countdown fires on every
  // frame, so running out any earlier would have given more than one execution.
  EXPECT_EQ(tally.executed, 1);
}

struct DistanceCase {
  const char* name;
  bool whenInside;
  bool once;
  std::vector<float> path;  // the watched object's distance on each frame
  std::vector<int> firings;  // frame numbers
};

// The watch fires on crossings, not on positions. With the path 3, 8, 8, 2, 1 the object is inside
// on frame 1, outside on 2 and 3, and inside again on 4; frame 5 is no new crossing, so the
// firings are 1 and 4. In outside mode, starting outside does not count as leaving. No radius is
// set, so the cases rely on the default of 5.
TEST_F(SourceTest, DistanceRules) {
  const DistanceCase cases[] = {
      {"inside on the first frame fires at once", true, false, {3, 3}, {1}},
      {"leaving and coming back fires again", true, false, {3, 8, 8, 2, 1}, {1, 4}},
      {"exactly on the radius counts as inside", true, false, {5, 5.01f, 5}, {1, 3}},
      {"outside mode waits for in and then out", false, false, {8, 8, 3, 8, 9}, {4}},
      {"outside mode starting inside", false, false, {3, 8, 3, 8}, {2, 4}},
      {"once holds the watch", true, true, {3, 8, 3, 8, 3}, {1}},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEngine();
    engine->AddModule(std::make_unique<eng::TweenSystem>());
    Tally tally;
    TriggerSource& s = MakeSource(TriggerType::Distance, tally);
    // Away from the origin, so a distance measured from the world origin instead of from the
    // source would give other firings.
    s.transform().SetPosition({1, 2, 3});
    eng::Object& watched = engine->CreateObject("Watched");
    s.distanceTarget = &watched;
    s.triggerWhenInside = c.whenInside;
    s.triggerOnce = c.once;
    for (float d : c.path) {
      // Offsetting along one axis makes the distance exactly d, which the case on the radius
      // needs. The move comes before the step so that this frame's check sees it.
      watched.transform().SetPosition(glm::vec3(1, 2, 3) + glm::vec3(0, 0, d));
      engine->Step(0.125f);
    }
    EXPECT_EQ(FiringFrames(tally), c.firings);
    for (auto& r : tally.records) {
      EXPECT_EQ(r.triggeredBy.get(), &watched);
      // The recorded position is the source's own, not that of the object that crossed the radius.
      EXPECT_EQ(r.triggerPosition, glm::vec3(1, 2, 3));
    }
  }
}

// The watched object is destroyed while the source still refers to it. The source has to treat
// that as having nothing to watch: no firing, and the in-range state stays false.
TEST_F(SourceTest, DistanceWithoutAWatchedObjectDoesNothing) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Distance, tally);
  eng::Object& watched = engine->CreateObject("Watched");
  s.distanceTarget = &watched;
  engine->DestroyImmediate(&watched);
  Run(1);
  EXPECT_EQ(tally.executed, 0);
  EXPECT_FALSE(s.wasInRange());
}

struct FilterCase {
  const char* name;
  bool useTag;
  const char* objectTag;
  int objectLayer;
  eng::LayerMask layers;
  bool fires;
};

// The tag rule and the layer mask must both pass. useTag switches off only the tag rule, so in the
// last case an object with the right tag on layer 3 is still refused by an empty mask. The engine
// is shared by all cases, but each has its own source and tally, and the hook is called on that
// source alone.
TEST_F(SourceTest, ContactFilter) {
  const FilterCase cases[] = {
      {"the player fires", true, "Player", 8, eng::LayerMask::All(), true},
      {"another tag does not", true, "Untagged", 8, eng::LayerMask::All(), false},
      {"without the tag rule any tag fires", false, "Untagged", 8, eng::LayerMask::All(), true},
      {"a layer outside the mask does not", true, "Player", 9, eng::LayerMask::Of(8), false},
      {"a layer inside the mask does", true, "Player", 8, eng::LayerMask::Of(8), true},
      {"without the tag rule the layer still counts", false, "Player", 3, eng::LayerMask{0}, false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tally tally;
    TriggerSource& s = MakeSource(TriggerType::Collision, tally);
    s.useTag = c.useTag;
    s.targetLayers = c.layers;
    eng::Object& other = engine->CreateObject("Other");
    other.SetTag(c.objectTag);
    other.SetLayer(c.objectLayer);
    auto* collider = other.AddComponent<eng::BoxCollider>();
    // Calls the hook through the base class, so the override runs without a physics step and only
    // the filter decides the result.
    static_cast<eng::Component&>(s).OnTriggerEnter(*collider);
    EXPECT_EQ(tally.executed, c.fires ? 1 : 0);
    // A refused contact leaves no record, so records[0] may be read only when the case fires.
    if (c.fires) {
      EXPECT_EQ(tally.records[0].triggeredBy.get(), &other);
    }
  }
}

// Enter and exit reports fire on their own; stay reports are spaced by one timer that belongs to
// the source, not to the touching object.
TEST_F(SourceTest, EnterExitAndStayReports) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Collision, tally);
  s.triggerOnStay = true;
  s.triggerOnExit = true;
  s.stayInterval = 0.5f;
  engine->time().fixedDeltaTime = 0.125f;  // each stay report drains one step of 0.125 s
  eng::Object& a = engine->CreateObject("A");
  eng::Object& b = engine->CreateObject("B");
  a.SetTag("Player");
  b.SetTag("Player");
  auto& ca = *a.AddComponent<eng::BoxCollider>();
  auto& cb = *b.AddComponent<eng::BoxCollider>();
  eng::Component& hooks = s;
  hooks.OnTriggerEnter(ca);
  hooks.OnTriggerStay(ca);  // the stay timer starts at 0: fires at once
  EXPECT_EQ(tally.executed, 2);
  // After firing, the timer holds 0.5 s. Three reports bring it to 0.375, 0.25 and 0.125 s without
  // firing, and the fourth brings it to 0 and fires.
  for (int i = 0; i < 3; ++i) hooks.OnTriggerStay(ca);
  EXPECT_EQ(tally.executed, 2);
  hooks.OnTriggerStay(ca);
  EXPECT_EQ(tally.executed, 3);
  // Two objects drain the one timer twice as fast.
  for (int i = 0; i < 2; ++i) {
    hooks.OnTriggerStay(ca);
    // The reports alternate a, b, a, b, so the fourth one, which empties the timer, comes from b.
    // That is why b is recorded as the cause.
    hooks.OnTriggerStay(cb);
  }
  EXPECT_EQ(tally.executed, 4);
  EXPECT_EQ(tally.records.back().triggeredBy.get(), &b);
  // The exit fires although the stay timer has just been refilled, so the interval does not hold
  // it back.
  hooks.OnTriggerExit(ca);
  EXPECT_EQ(tally.executed, 5);
  EXPECT_EQ(tally.records.back().triggeredBy.get(), &a);
  // Another type ignores contacts.
  s.triggerType = TriggerType::Manual;
  hooks.OnTriggerEnter(ca);
  hooks.OnTriggerExit(ca);
  EXPECT_EQ(tally.executed, 5);
}

TEST_F(SourceTest, TwoDimensionalReportsCountLikeTheOthers) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Collision, tally);
  s.triggerOnExit = true;
  eng::Object& player = engine->CreateObject("Player");
  player.SetTag("Player");
  eng::Object& rock = engine->CreateObject("Rock");
  auto& cp = *player.AddComponent<eng::CircleCollider2D>();
  auto& cr = *rock.AddComponent<eng::BoxCollider2D>();
  eng::Component& hooks = s;
  // The rock has no Player tag and is refused by the default tag rule. Only the player's enter and
  // exit count, which makes two firings with the player in the first record.
  hooks.OnTriggerEnter2D(cr);
  hooks.OnTriggerEnter2D(cp);
  hooks.OnTriggerExit2D(cp);
  ASSERT_EQ(tally.executed, 2);
  EXPECT_EQ(tally.records[0].triggeredBy.get(), &player);
}

TEST_F(SourceTest, OverlayShowsTheWatchedSphereAndTheTargets) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Distance, tally);
  s.transform().SetPosition({0, 1, 0});
  s.targets[0]->transform().SetPosition({4, 1, 0});
  s.targets.emplace_back();  // an empty entry draws nothing
  for (bool inside : {true, false}) {
    s.triggerWhenInside = inside;
    eng::DebugDraw draw;
    s.OnDrawDebug(draw);
    // The sphere's colour tells the mode: green when the source fires on entering, red when it
    // fires on leaving.
    const eng::Color sphere = inside ? eng::Color{0, 1, 0, 0.3f} : eng::Color{1, 0, 0, 0.3f};
    int sphereLines = 0, cyanLines = 0;
    bool link = false;
    const auto& v = draw.lines();
    // The vertices come in pairs, one pair per line segment, so the loop moves by two and takes
    // the colour from the first end.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      sphereLines += v[i].color == sphere;
      if (v[i].color == eng::Color{0, 1, 1, 1}) {
        ++cyanLines;
        // The link must start at the source and end at the target; the other direction would not
        // match.
        link = link || (v[i].position == glm::vec3(0, 1, 0) && v[i + 1].position == glm::vec3(4, 1, 0));
      }
    }
    EXPECT_GT(sphereLines, 0);
    EXPECT_TRUE(link);
    EXPECT_GT(cyanLines, 1);  // the link and the small sphere at the target
  }
  // Only a Distance source draws the sphere. For any vertices left, cyan is the only colour
  // accepted.
  s.triggerType = TriggerType::Manual;
  eng::DebugDraw draw;
  s.OnDrawDebug(draw);
  for (auto& vertex : draw.lines()) EXPECT_EQ(vertex.color, (eng::Color{0, 1, 1, 1}));
}

// The second call is ignored and schedules nothing, or there would be two resets after 1.125 s.
// The checks at 0.875 s and 1.125 s lie on either side of the 1 s delay, and the reset lets the
// source fire again.
TEST_F(SourceTest, OnceAndAutoReset) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Manual, tally);
  s.triggerOnce = true;
  s.autoReset = true;
  s.resetDelay = 1;
  s.ManualTrigger();
  s.ManualTrigger();
  EXPECT_EQ(tally.executed, 1);
  Run(0.875f);
  EXPECT_EQ(tally.resets, 0);
  Run(0.25f);
  EXPECT_EQ(tally.resets, 1);
  EXPECT_FALSE(s.hasTriggered());
  s.ManualTrigger();
  EXPECT_EQ(tally.executed, 2);
}

// Timeline: the firings at 0 and 0.125 s reset at 0.25 and 0.375 s and execute at 0.5 and 0.625 s.
// The checks fall at 0.25, 0.375 and 0.625 s.
TEST_F(SourceTest, EveryFiringSchedulesItsOwnResetAndAShortResetLeavesADelayedActionToRun) {
  // The reset comes before the action's delay is over: the action still runs, once per firing.
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Manual, tally);
  auto& action = *s.targets[0].get();
  // The action's once rule looks at whether it has executed, not at whether a firing is waiting,
  // so the second firing is accepted during the delay and both run.
  action.triggerOnce = true;
  action.triggerDelay = 0.5f;
  s.autoReset = true;
  s.resetDelay = 0.25f;
  s.ManualTrigger();
  Run(0.125f);
  s.ManualTrigger();  // a second firing, 0.125 s later: its own reset and execution
  Run(0.125f);
  EXPECT_EQ(tally.resets, 1);
  EXPECT_EQ(tally.executed, 0);
  Run(0.125f);
  EXPECT_EQ(tally.resets, 2);
  EXPECT_EQ(tally.executed, 0);
  Run(0.25f);
  EXPECT_EQ(tally.executed, 2);
  EXPECT_TRUE(action.IsTriggered());
  // Time enough for a late extra reset or execution to show up.
  Run(2);
  EXPECT_EQ(tally.resets, 2);
  EXPECT_EQ(tally.executed, 2);
}

// ManualTrigger checks the source's type and does nothing for a Distance source. FireTrigger makes
// no such check and accepts a null cause.
TEST_F(SourceTest, ManualTriggerOnlyForManualSources) {
  Tally tally;
  TriggerSource& s = MakeSource(TriggerType::Distance, tally);
  s.ManualTrigger();
  EXPECT_EQ(tally.executed, 0);
  s.FireTrigger(nullptr);
  EXPECT_EQ(tally.executed, 1);
}

TEST_F(SourceTest, TargetListEditing) {
  Tally t1, t2;
  TriggerSource& s = MakeSource(TriggerType::Manual, t1);
  RecordingAction& extra = MakeAction(t2, "Extra");
  // AddTarget refuses a target already in the list and a null one. Pushing straight into the list
  // skips both checks, which is how the duplicates below get in.
  s.AddTarget(s.targets[0].get());
  s.AddTarget(nullptr);
  ASSERT_EQ(s.targets.size(), 1u);
  s.targets.push_back(&extra);
  s.targets.push_back(&extra);
  // Removes one entry, not every match: the list goes from three entries to two, and the copy of
  // extra that stays is fired and reset once below.
  s.RemoveTarget(&extra);
  EXPECT_EQ(s.targets.size(), 2u);
  // Empty entries are skipped by firings and resets.
  s.targets.emplace_back();
  s.ManualTrigger();
  s.ResetTrigger();
  EXPECT_EQ(t1.executed, 1);
  EXPECT_EQ(t2.executed, 1);
  EXPECT_EQ(t2.resets, 1);
}

// A firing walks the targets as they stood when it began. The first starts with A and B, and A
// changes the list to B and C while it runs; B still runs and C waits. The second firing finds B
// and C, so A stays at 1.
TEST_F(SourceTest, TargetsChangingTheListDuringTheWalkDoNotDisturbIt) {
  Tally ta, tb, tc;
  TriggerSource& s = MakeSource(TriggerType::Manual, ta);
  // The list holds targets by a more general type, so the cast is needed to reach onPerform.
  RecordingAction& a = *dynamic_cast<RecordingAction*>(s.targets[0].get());
  RecordingAction& b = MakeAction(tb, "B");
  RecordingAction& c = MakeAction(tc, "C");
  s.AddTarget(&b);
  a.onPerform = [&](TriggerEventData&) {
    s.RemoveTarget(&a);  // removing itself must not skip B
    s.AddTarget(&c);     // nor may an added target join this firing
  };
  s.ManualTrigger();
  EXPECT_EQ(ta.executed, 1);
  EXPECT_EQ(tb.executed, 1);
  EXPECT_EQ(tc.executed, 0);
  s.ManualTrigger();
  EXPECT_EQ(ta.executed, 1);
  EXPECT_EQ(tb.executed, 2);
  EXPECT_EQ(tc.executed, 1);
}

// Each nested firing is a full walk of its own. A fires the source again at depth 0 and 1 and
// stops at 2, which makes three walks, each running A and B once.
TEST_F(SourceTest, ATargetThatFiresItsOwnSourceAgainNests) {
  Tally ta, tb;
  TriggerSource& s = MakeSource(TriggerType::Manual, ta);
  RecordingAction& a = *dynamic_cast<RecordingAction*>(s.targets[0].get());
  s.AddTarget(&MakeAction(tb, "B"));
  int depth = 0;
  a.onPerform = [&](TriggerEventData&) {
    if (depth++ < 2) s.ManualTrigger();
  };
  s.ManualTrigger();
  EXPECT_EQ(ta.executed, 3);
  EXPECT_EQ(tb.executed, 3);
}

// The source must notice after each target whether it still exists. B is alive on its own object,
// yet it is not run, because the walk ends with the source.
TEST_F(SourceTest, ATargetThatDestroysItsSourceEndsTheWalk) {
  Tally ta, tb;
  TriggerSource& s = MakeSource(TriggerType::Manual, ta);
  RecordingAction& a = *dynamic_cast<RecordingAction*>(s.targets[0].get());
  s.AddTarget(&MakeAction(tb, "B"));
  // With autoReset on, the firing also has a reset to deal with, and that must not touch the
  // destroyed source either.
  s.autoReset = true;
  // Destroys only the component, in the middle of its own firing; the target's object stays.
  a.onPerform = [&](TriggerEventData&) { engine->DestroyImmediate(&s); };
  s.ManualTrigger();
  EXPECT_EQ(ta.executed, 1);
  EXPECT_EQ(tb.executed, 0);
}

TEST_F(SourceTest, AddComponentMenuEntries) {
  const std::pair<const char*, const char*> entries[] = {
      {"TriggerSource", "Trigger System/Trigger Source"},
      {"TransformAction", "Trigger System/Actions/Transform Action"}};
  for (auto& [type, menu] : entries) {
    const eng::TypeInfo* t = eng::Registry::Get().Find(type);
    ASSERT_TRUE(t) << type;
    EXPECT_EQ(t->menuPath, menu);
  }
}

// An entry in targets may be the id of a component or of an object. Zone's first entry is a
// BoxCollider and its second an object without a trigger target, so each gives an error with its
// own wording. Zone2 shows what is accepted: an object that has an action, the action itself, and
// null.
TEST_F(SourceTest, TargetThatIsNotATriggerTargetIsAValidationErrorNamingIt) {
  testing_support::TempDir root;
  root.Write("levels/trap.json", R"({"name": "Trap", "children": [
    {"id": 1, "name": "Zone", "components": [{"type": "TriggerSource", "targets": [3, 2]}]},
    {"id": 2, "name": "Floor", "components": [{"type": "BoxCollider", "id": 3}]},
    {"id": 4, "name": "Mover", "components": [{"type": "TransformAction", "id": 5}]},
    {"id": 6, "name": "Zone2", "components": [{"type": "TriggerSource", "targets": [4, 5, null]}]}]})");
  auto errors = eng::ValidateAssets(root.str());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("levels/trap.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("/targets/0"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("BoxCollider of object \"Floor\", which is not a trigger target"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("object \"Floor\", which has no trigger target"), std::string::npos)
      << errors[1];
  // The command line must report the same mistake through a non-zero exit status and a message on
  // its error output.
  auto r = testing_support::RunTraproad("--validate --assets " + root.str());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("not a trigger target"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace trigger_test
