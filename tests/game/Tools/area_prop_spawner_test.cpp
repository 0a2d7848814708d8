// The prop spawner: how many copies a polygon asks for (area times density, halves to even),
// where they land, their sizes and headings, and the warnings that keep or remove old copies.
#include <gtest/gtest.h>

#include <regex>

#include "Tools/AreaPropSpawner.h"
#include "engine/core/engine.h"
#include "engine/data/loader.h"
#include "engine/math/vecmath.h"
#include "engine/render/debug_draw.h"
#include "support/fixture.h"

namespace {

// Each test starts with one spawner at the origin and a loaded template, then sets just the fields
// it is about. Copies are random, so the checks use bounds and counts instead of exact positions.
class SpawnerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("props/rock.json", R"({"name": "Rock", "children": [{"name": "Pebble"}]})");
    spawner = engine->CreateObject("Props").AddComponent<AreaPropSpawner>();
    spawner->propTemplate = engine->assets().Load<eng::Template>("props/rock.json");
    ASSERT_TRUE(spawner->propTemplate);
  }
  // The numbers of the last info line: copies placed, area text, attempts.
  struct Run {
    // Stays -1 if no info line was logged, which cannot be mistaken for a run that placed 0
    // copies.
    int placed = -1;
    std::string area;
    int attempts = -1;
  };
  // Later matches overwrite earlier ones, so the result is the newest run even when a test spawns
  // several times without clearing the log. The whole line must match, so warnings are passed
  // over.
  Run LastRun() const {
    Run r;
    static const std::regex line(R"((\d+) kalip spawn edildi\. \(Alan: ([0-9.]+), Deneme: (\d+)\))");
    for (auto& l : log->lines()) {
      std::smatch m;
      if (std::regex_match(l.text, m, line)) r = {std::stoi(m[1]), m[2], std::stoi(m[3])};
    }
    return r;
  }
  // Counts references that still resolve. A destroyed copy can leave an empty reference in the
  // list, so this may be lower than the size of the list.
  int Live() const {
    int n = 0;
    for (auto& r : spawner->spawnedObjects) n += r.get() != nullptr;
    return n;
  }

  AreaPropSpawner* spawner = nullptr;
};

// The area is 4 x 4 / 2 = 8, which at the default density asks for 8 copies, with ten attempts
// allowed for each. Spacing can reject attempts, so fewer than 8 may land, and the test accepts 4
// to 8.
TEST_F(SpawnerTest, TriangleOfArea8AsksFor8CopiesInAtMost80Attempts) {
  // Moved off the origin to show that the polygon is relative to the spawner. The same offset is
  // subtracted from each copy below.
  spawner->transform().SetPosition({10, 1, 20});
  spawner->areaPoints = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
  spawner->SpawnProps();
  const Run run = LastRun();
  EXPECT_EQ(run.area, "8.00");
  EXPECT_LE(run.attempts, 80);
  EXPECT_LE(run.placed, 8);
  EXPECT_GE(run.placed, 4);
  ASSERT_EQ(static_cast<int>(spawner->spawnedObjects.size()), run.placed);
  for (size_t i = 0; i < spawner->spawnedObjects.size(); ++i) {
    eng::Object* o = spawner->spawnedObjects[i].get();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->name(), "Rock");
    EXPECT_EQ(o->transform().parent(), &spawner->transform());
    const glm::vec3 p = o->transform().position() - glm::vec3(10, 1, 20);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.z, 0);
    // The slanted side runs along x + z = 4; the extra 0.0001 allows for float rounding.
    EXPECT_LE(p.x + p.z, 4.0001f);
    EXPECT_FLOAT_EQ(p.y, 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(o->transform().localScale()[k], 0.8f);
      EXPECT_LE(o->transform().localScale()[k], 1.2f);
    }
    // Looks only at earlier copies, so each pair is measured once and no copy is compared with
    // itself.
    for (size_t j = 0; j < i; ++j)
      EXPECT_GE(glm::distance(o->transform().position(), spawner->spawnedObjects[j]->transform().position()), 1.f);
  }
}

// Spacing is a world distance: under a parent that scales its children up, copies still keep
// minSpacing apart where they stand (local distances there are a quarter of the world's).
TEST_F(SpawnerTest, SpacingIsKeptInTheWorldUnderAScaledParent) {
  // With a scale of 4, a spacing of 1.5 measured in the parent's space would become 6 in the
  // world.
  eng::Object& parent = engine->CreateObject("Scenery");
  parent.transform().SetLocalScale({4, 4, 4});
  parent.transform().SetEulerAngles({0, 30, 0});
  spawner->spawnParent = &parent;
  spawner->minSpacing = 1.5f;
  spawner->areaPoints = {{0, 0, 0}, {12, 0, 0}, {12, 0, 12}, {0, 0, 12}};
  spawner->SpawnProps();
  // Guards against spacing that is too wide as well as an empty list: points 6 apart would fit
  // only about nine times into the 12 x 12 square, far below 20.
  ASSERT_GE(Live(), 20);
  const auto& copies = spawner->spawnedObjects;
  for (size_t i = 0; i < copies.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      ASSERT_GE(glm::distance(copies[i]->transform().position(), copies[j]->transform().position()), 1.5f)
          << "copies " << j << " and " << i;
}

struct CountCase {
  float width;     // of a 1-deep rectangle, so area x density = width
  int copies;      // with minSpacing 0 every attempt inside places one
};

// The rows at exact halves go to the even neighbour: 1.5 to 2, 2.5 to 2 and 3.5 to 4. The 2.5 row
// separates this from rounding halves up, which would give 3, while 2.49 and 2.51 show that only
// exact halves are special.
TEST_F(SpawnerTest, CountRoundsHalvesToEven) {
  const CountCase cases[] = {{2.5f, 2}, {3.5f, 4}, {2.49f, 2}, {2.51f, 3}, {1.5f, 2}, {0.6f, 1}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.width);
    spawner->minSpacing = 0;
    // The rectangle fills its own bounding box, so random points are not lost outside the polygon
    // and the count comes out exact.
    spawner->areaPoints = {{0, 0, 0}, {c.width, 0, 0}, {c.width, 0, 1}, {0, 0, 1}};
    spawner->SpawnProps();
    EXPECT_EQ(LastRun().placed, c.copies);
    EXPECT_EQ(Live(), c.copies);
  }
}

TEST_F(SpawnerTest, NothingToPlaceRemovesTheOldCopies) {
  spawner->areaPoints = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
  spawner->SpawnProps();
  ASSERT_GT(Live(), 0);
  // Copies the references first, because the spawner empties its own list and the old objects
  // could no longer be followed.
  std::vector<eng::Ref<eng::Object>> old = spawner->spawnedObjects;
  spawner->density = 0.25f;  // area 2 x 0.25 = 0.5: rounds to 0
  log->Clear();
  spawner->SpawnProps();
  EXPECT_TRUE(log->Contains("Spawn sayisi 0 veya negatif. Density veya alan boyutunu kontrol edin."));
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(spawner->spawnedObjects.empty());
  // Destruction waits for the frame, so the old references go empty only after this step.
  engine->Step(1.f / 60);
  for (auto& r : old) EXPECT_FALSE(r);
}

TEST_F(SpawnerTest, WarningsThatKeepTheOldCopies) {
  spawner->areaPoints = {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}};
  spawner->SpawnProps();
  const int before = Live();
  ASSERT_GT(before, 0);
  // `spoil` breaks one input and `mend` puts it back, so each row meets exactly one reason to
  // refuse.
  struct Case {
    const char* warning;
    std::function<void()> spoil, mend;
  };
  // These copies are taken while the inputs are still good; `mend` restores from them.
  auto points = spawner->areaPoints;
  auto tmpl = spawner->propTemplate;
  const Case cases[] = {
      {"Kalip atanmamis!", [&] { spawner->propTemplate.reset(); }, [&] { spawner->propTemplate = tmpl; }},
      {"Alan tanimlamak icin en az 3 nokta gerekli!", [&] { spawner->areaPoints.resize(2); },
       [&] { spawner->areaPoints = points; }},
      {"Alan tanimlamak icin en az 3 nokta gerekli!", [&] { spawner->areaPoints.clear(); },
       [&] { spawner->areaPoints = points; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    c.spoil();
    log->Clear();
    spawner->SpawnProps();
    // Without a frame, copies wrongly marked for destruction would still look alive and the test
    // would pass.
    engine->Step(1.f / 60);
    // Must be fatal, since the next lines index the first entry. Exactly one line also means that
    // no run was reported.
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_EQ(log->lines()[0].level, eng::LogLevel::Warning);
    EXPECT_EQ(log->lines()[0].text, c.warning);
    EXPECT_EQ(Live(), before);
    EXPECT_EQ(static_cast<int>(spawner->spawnedObjects.size()), before);
    c.mend();
  }
}

TEST_F(SpawnerTest, ANewRunReplacesTheCopies) {
  spawner->areaPoints = {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}};
  spawner->SpawnProps();
  std::vector<eng::Ref<eng::Object>> first = spawner->spawnedObjects;
  spawner->SpawnProps();
  engine->Step(1.f / 60);
  for (auto& r : first) EXPECT_FALSE(r);
  EXPECT_EQ(Live(), LastRun().placed);
  // With no spawnParent set, the copies are children of the spawner. They are counted after the
  // frame because those marked for destruction would otherwise be included.
  EXPECT_EQ(static_cast<int>(spawner->transform().childCount()), LastRun().placed);
}

// The second list walks the same 5 x 2 rectangle the other way round, which flips the sign of a
// signed polygon sum. The reported area has to be 10.00 for both.
TEST_F(SpawnerTest, WindingOrderDoesNotChangeTheArea) {
  for (auto pts : {std::vector<glm::vec3>{{0, 0, 0}, {5, 0, 0}, {5, 0, 2}, {0, 0, 2}},
                   std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 2}, {5, 0, 2}, {5, 0, 0}}}) {
    spawner->areaPoints = pts;
    spawner->SpawnProps();
    EXPECT_EQ(LastRun().area, "10.00");
  }
}

// An area of 16 at density 2 asks for 32 copies, enough to expect some in the lowest and the
// highest quarter of the 0 to 2 height range.
TEST_F(SpawnerTest, HeightsSpanTheCornersAndHeadingsTheRange) {
  spawner->minSpacing = 0;
  spawner->density = 2;
  spawner->yRotationRange = {30, 60};
  spawner->areaPoints = {{0, 0, 0}, {4, 2, 0}, {4, 0, 4}, {0, 1, 4}};
  spawner->SpawnProps();
  // Both start outside the possible range, so the first copy replaces them, and an empty list
  // fails the two checks at the end.
  float low = 99, high = -99;
  for (auto& r : spawner->spawnedObjects) {
    const eng::Transform& t = r->transform();
    low = std::min(low, t.position().y);
    high = std::max(high, t.position().y);
    EXPECT_GE(t.position().y, 0);
    EXPECT_LE(t.position().y, 2);
    const glm::vec3 forward = eng::Forward(t.rotation());
    EXPECT_NEAR(forward.y, 0, 1e-5f);  // a heading only
    // The heading is the turn from world +z about the up axis, in degrees, so it can be compared
    // directly with yRotationRange.
    const float heading = eng::SignedAngle({0, 0, 1}, forward, {0, 1, 0});
    EXPECT_GE(heading, 30 - 1e-3f);
    EXPECT_LE(heading, 60 + 1e-3f);
  }
  EXPECT_LT(low, 0.5f);
  EXPECT_GT(high, 1.5f);
}

// The spawner's pose decides where copies stand, and the parent's pose must not shift them. Local
// x 1 to 3 turns into world z -1 to -3, and local z of half a unit either way into world x 99.5 to
// 100.5. The area of 2 x 1 gives two copies.
TEST_F(SpawnerTest, ParentAndSpawnerPose) {
  eng::Object& parent = engine->CreateObject("Scenery");
  parent.transform().SetPosition({0, 5, 0});
  parent.transform().SetEulerAngles({0, 45, 0});
  spawner->transform().SetPosition({100, 0, 0});
  spawner->transform().SetEulerAngles({0, 90, 0});  // local +x points along world -z
  spawner->spawnParent = &parent;
  spawner->randomYRotation = false;
  spawner->minSpacing = 0;
  spawner->areaPoints = {{1, 0, -0.5f}, {3, 0, -0.5f}, {3, 0, 0.5f}, {1, 0, 0.5f}};
  spawner->SpawnProps();
  ASSERT_EQ(Live(), 2);
  for (auto& r : spawner->spawnedObjects) {
    const eng::Transform& t = r->transform();
    EXPECT_EQ(t.parent(), &parent.transform());
    EXPECT_NEAR(t.position().z, -2, 1.0001f);  // local x 1..3 along world -z
    EXPECT_NEAR(t.position().x, 100, 0.5001f);
    // With random headings off, neither the parent's 45 degrees nor the spawner's 90 may show in
    // the world rotation.
    EXPECT_LT(eng::Angle(t.rotation(), glm::quat(1, 0, 0, 0)), 0.01f);  // no world rotation
  }
}

TEST_F(SpawnerTest, OverlayOutlinesThePolygon) {
  spawner->transform().SetPosition({0, 0, 10});
  spawner->areaPoints = {{0, 0, 0}, {4, 0, 0}};
  // Every case draws into a fresh DebugDraw, so the sizes count a single call.
  eng::DebugDraw two;
  spawner->OnDrawDebug(two);
  EXPECT_EQ(two.spheres().size(), 2u);
  ASSERT_EQ(two.lines().size(), 2u);
  EXPECT_EQ(two.lines()[1].position, glm::vec3(4, 0, 10));
  EXPECT_EQ(two.lines()[0].color, (eng::Color{0, 1, 0, 1}));
  spawner->areaPoints.push_back({0, 0, 4});
  eng::DebugDraw three;
  spawner->OnDrawDebug(three);
  // Two vertices per line: three edges give 6. The closing edge starts at index 4, at the last
  // point, and has its own colour. Two points give one open edge, and a single point draws
  // nothing.
  ASSERT_EQ(three.lines().size(), 6u);
  EXPECT_EQ(three.lines()[4].color, (eng::Color{0, 1, 1, 1}));
  EXPECT_EQ(three.lines()[4].position, glm::vec3(0, 0, 14));
  spawner->areaPoints.resize(1);
  eng::DebugDraw one;
  spawner->OnDrawDebug(one);
  EXPECT_TRUE(one.lines().empty() && one.spheres().empty());
}

// An area of 0.5 at this density would ask for 500 million copies, so the limit has to apply
// before the placing starts.
TEST_F(SpawnerTest, AHugeCountIsCapped) {
  spawner->minSpacing = 0;
  spawner->density = 1e9f;
  spawner->areaPoints = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  spawner->SpawnProps();
  EXPECT_TRUE(log->Contains("Spawn sayisi"));
  EXPECT_LE(Live(), AreaPropSpawner::MAX_SPAWN_COUNT);
}

}  // namespace
