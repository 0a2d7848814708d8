// The level tools: the track laid by LevelMaker (spacing from the road's renderer, scale,
// materials in turn, the gate, clearing) and the endless track of RoadHandler (spawning, one
// recycle per frame, the player found on the first frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Player/ButtonPlayerController.h"
#include "Tools/LevelMaker.h"
#include "Tools/RoadHandler.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "support/fixture.h"

namespace {

// Runs a command by its registered name instead of calling the method, so the registration is
// tested as well. An assertion on the result, as in the first test below, catches a name that is
// not found.
bool RunCommand(eng::Component& c, const char* command) { return eng::Registry::Get().RunCommand(c, command); }

class LevelMakerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A plane is 10 x 10: the road is 10 long. Its stripe child is coloured too.
    WriteAsset("road.json", R"({"name": "Road", "components": [{"type": "MeshRenderer", "mesh": "builtin:plane"}],
        "children": [{"name": "Stripe", "components": [{"type": "MeshRenderer", "mesh": "builtin:quad"}]}]})");
    // Has no renderer, so no length can be measured from it and the default has to be used.
    WriteAsset("bare.json", R"({"name": "Bare"})");
    WriteAsset("gate.json", R"({"name": "Gate", "scale": [2, 2, 2]})");
    for (const char* m : {"m0", "m1", "m2"})
      WriteAsset(std::string(m) + ".json", R"({"type": "Material", "shader": "Lit"})");
    maker = engine->CreateObject("Level").AddComponent<LevelMaker>();
    maker->roadTemplate = Load<eng::Template>("road.json");
    maker->winGateTemplate = Load<eng::Template>("gate.json");
  }
  template <class A>
  std::shared_ptr<A> Load(const std::string& path) {
    return engine->assets().Load<A>(path);
  }
  // A child of "Roads" by name, passing over those being destroyed.
  eng::Object* Road(const std::string& name) {
    // After a respawn the old and new roads share names until the frame ends, so the search must
    // pass over those already marked. Before the first spawn there is no parent, and the result is
    // null.
    eng::Object* roads = maker->roadsParent.get();
    if (!roads) return nullptr;
    for (auto& c : roads->children())
      if (c->name() == name && !c->destroyRequested()) return c.get();
    return nullptr;
  }

  LevelMaker* maker = nullptr;
};

// The gate counts as a child but not as length: 10 roads and the gate make 11, while the total is
// 10 x 10 = 100. The gate stands exactly where an eleventh road would begin.
TEST_F(LevelMakerTest, DefaultsLayTenRoadsTenApartAndTheGateAfterThem) {
  ASSERT_TRUE(RunCommand(*maker, "SpawnRoads"));
  ASSERT_TRUE(maker->roadsParent);
  EXPECT_EQ(maker->roadsParent->name(), "Roads");
  EXPECT_EQ(maker->CurrentRoadCount(), 11);
  EXPECT_FLOAT_EQ(maker->TotalRoadLength(), 100);
  for (int i = 0; i < 10; ++i) {
    eng::Object* road = Road("Road_" + std::to_string(i));
    ASSERT_TRUE(road) << i;
    EXPECT_EQ(road->transform().localPosition(), glm::vec3(0, 0, 10.f * static_cast<float>(i)));
    EXPECT_EQ(road->transform().localScale(), glm::vec3(1));
  }
  eng::Object* gate = Road("WinGate");
  ASSERT_TRUE(gate);
  EXPECT_EQ(gate->transform().localPosition(), glm::vec3(0, 0, 100));
  EXPECT_EQ(gate->transform().localScale(), glm::vec3(2));  // the template's own scale
  EXPECT_TRUE(log->Contains("10 road spawn edildi!"));
  EXPECT_EQ(log->Count(eng::LogLevel::Warning) + log->Count(eng::LogLevel::Error), 0);
}

// The measured length of 10 is stretched by the z scale of 2, so roads stand 20 apart: Road_2 at 2
// x 20 = 40, and a total of 3 x 20 = 60. A null gate template simply leaves the gate out.
TEST_F(LevelMakerTest, RoadScaleStretchesEachRoadAndTheSpacing) {
  maker->roadScale = {1, 1, 2};
  maker->roadCount = 3;
  maker->winGateTemplate = nullptr;
  RunCommand(*maker, "SpawnRoads");
  EXPECT_EQ(Road("Road_2")->transform().localPosition(), glm::vec3(0, 0, 40));
  EXPECT_EQ(Road("Road_2")->transform().localScale(), glm::vec3(1, 1, 2));
  EXPECT_EQ(Road("WinGate"), nullptr);
  EXPECT_FLOAT_EQ(maker->TotalRoadLength(), 60);
}

// Road i takes entry i modulo the list size, so with three materials Road_9 wraps back to m0. A
// null entry still uses up its turn: with m0 and null, the odd roads get nothing instead of the
// next material.
TEST_F(LevelMakerTest, MaterialsGoToTheRoadsInTurnAndEmptyEntriesAreSkipped) {
  struct Case {
    std::vector<const char*> materials;
    std::vector<int> expected;  // per road: material index, -1 for none
  };
  const Case cases[] = {
      {{"m0", "m1", "m2"}, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},
      {{"m0", nullptr}, {0, -1, 0, -1, 0, -1, 0, -1, 0, -1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.materials.size());
    maker->roadMaterials.clear();
    std::vector<std::shared_ptr<eng::Material>> loaded;
    // Materials are compared by pointer below, so loading a path again must yield the same shared
    // object.
    for (const char* m : {"m0", "m1", "m2"}) loaded.push_back(Load<eng::Material>(std::string(m) + ".json"));
    for (const char* m : k.materials)
      maker->roadMaterials.push_back(m ? Load<eng::Material>(std::string(m) + ".json") : nullptr);
    // The second case respawns without a frame in between, so both sets of roads exist and Road()
    // has to pick the new ones.
    RunCommand(*maker, "SpawnRoads");
    for (int i = 0; i < 10; ++i) {
      eng::Object* road = Road("Road_" + std::to_string(i));
      ASSERT_TRUE(road);
      const int want = k.expected[static_cast<size_t>(i)];
      auto expect = want < 0 ? nullptr : loaded[static_cast<size_t>(want)];
      EXPECT_EQ(road->GetComponent<eng::MeshRenderer>()->sharedMaterial(), expect) << i;
      // The material must reach renderers in child objects too, not only the one on the road
      // itself.
      EXPECT_EQ(road->transform().Find("Stripe")->object().GetComponent<eng::MeshRenderer>()->sharedMaterial(),
                expect)
          << i;
    }
  }
}

TEST_F(LevelMakerTest, ARespawnReplacesTheOldRoadsAtTheEndOfTheFrame) {
  RunCommand(*maker, "SpawnRoads");
  maker->roadCount = 2;
  RunCommand(*maker, "SpawnRoads");
  // Two new roads and the gate. The 11 old objects are still children at this point, so the count
  // has to leave out those marked for destruction. After the frame the real list of children
  // agrees.
  EXPECT_EQ(maker->CurrentRoadCount(), 3);
  Frames(1);
  EXPECT_EQ(maker->roadsParent->children().size(), 3u);
  RunCommand(*maker, "ClearRoads");
  Frames(1);
  EXPECT_EQ(maker->CurrentRoadCount(), 0);
}

// Two fallbacks. Without a template nothing is created, not even the parent, and the length is
// still estimated as 10 x 10. With a template that has no renderer, spawning goes ahead with the
// default of 10 times the z scale: 30 per road, and the gate at 60.
TEST_F(LevelMakerTest, MissingTemplateIsAnErrorAndABareTemplateUsesTheDefaultLength) {
  maker->roadTemplate = nullptr;
  RunCommand(*maker, "SpawnRoads");
  EXPECT_TRUE(log->Contains("Road kalip atanmamış!"));
  EXPECT_FALSE(maker->roadsParent);
  EXPECT_FLOAT_EQ(maker->TotalRoadLength(), 100);  // 10 x roadScale.z per road

  maker->roadTemplate = Load<eng::Template>("bare.json");
  maker->roadScale = {1, 1, 3};
  maker->roadCount = 2;
  log->Clear();
  RunCommand(*maker, "SpawnRoads");
  EXPECT_TRUE(log->Contains("Varsayılan uzunluk"));
  EXPECT_EQ(Road("Road_1")->transform().localPosition(), glm::vec3(0, 0, 30));
  EXPECT_EQ(Road("WinGate")->transform().localPosition(), glm::vec3(0, 0, 60));
}

// The saved data names no roads parent; the component has to pick up its child called "Roads". If
// it did not, the roads of a loaded level could not be counted or cleared.
TEST_F(LevelMakerTest, ALoadedLevelFindsItsRoadsChildAndClearsIt) {
  WriteAsset("level.json", R"({"name": "Saved", "components": [{"type": "LevelMaker", "roadTemplate": "road.json"}],
      "children": [{"name": "Roads", "children": [{"name": "Road_0"}, {"name": "Road_1"}]}]})");
  eng::Object* level = eng::Instantiate(*engine, *Load<eng::Template>("level.json"));
  ASSERT_TRUE(level);
  auto* saved = level->GetComponent<LevelMaker>();
  ASSERT_TRUE(saved->roadsParent);
  EXPECT_EQ(saved->CurrentRoadCount(), 2);
  RunCommand(*saved, "ClearRoads");
  EXPECT_EQ(saved->CurrentRoadCount(), 0);
}

class RoadHandlerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("a.json", R"({"name": "A"})");
    WriteAsset("b.json", R"({"name": "B"})");
    handlerObject = &engine->CreateObject("Track");
    handler = handlerObject->AddComponent<RoadHandler>();
    handler->roadTemplates = {engine->assets().Load<eng::Template>("a.json"),
                              engine->assets().Load<eng::Template>("b.json")};
    player = &engine->CreateObject("Runner");
    // Setting the player here spares most tests the search on the first frame; the test of that
    // search resets it.
    handler->SetPlayer(player);
  }
  // Lists positions in row order, rearmost first, so comparing the result checks the order of
  // `roads` along with the positions.
  std::vector<float> Zs() const {
    std::vector<float> z;
    for (auto& r : handler->roads) z.push_back(r->transform().position().z);
    return z;
  }
  eng::Object* handlerObject = nullptr;
  RoadHandler* handler = nullptr;
  eng::Object* player = nullptr;
};

// The recycle point is the rearmost piece plus one length plus the offset: 0 + 100 + 20 = 120. The
// player must be beyond it, so 120 does nothing and 121 moves Road_0 to 400 + 100 = 500. The point
// then advances by one length to 220, and a player at 219 changes nothing however many frames run.
TEST_F(RoadHandlerTest, SpawnRoadsLaysThePiecesAndThePlayerPassingMovesTheRearmostToTheFront) {
  handlerObject->transform().SetPosition({5, 0, 0});  // pieces stand at world x 0 all the same
  handler->SpawnRoads();
  ASSERT_EQ(handler->roads.size(), 5u);
  EXPECT_EQ(Zs(), (std::vector<float>{0, 100, 200, 300, 400}));
  EXPECT_EQ(handler->roads[0]->name(), "Road_0");
  EXPECT_EQ(handler->roads[1]->name(), "Road_1");
  EXPECT_EQ(handlerObject->children()[2]->name(), "Road_2");
  // The handler stands at x 5, so this fails if a piece is placed in the handler's local space.
  EXPECT_FLOAT_EQ(handler->roads[0]->transform().position().x, 0);
  EXPECT_FLOAT_EQ(handler->nextRecycleZ, 120);

  player->transform().SetPosition({0, 0, 120});  // not past yet
  Frames(1);
  EXPECT_EQ(Zs().front(), 0);
  player->transform().SetPosition({0, 0, 121});
  Frames(1);
  EXPECT_EQ(Zs(), (std::vector<float>{100, 200, 300, 400, 500}));
  EXPECT_EQ(handler->roads.back()->name(), "Road_0");
  EXPECT_FLOAT_EQ(handler->nextRecycleZ, 220);
  player->transform().SetPosition({0, 0, 219});
  Frames(3);
  EXPECT_EQ(Zs().front(), 100);
}

// The first frame moves one piece and takes the point from 120 to 220. Eight more moves bring it
// to 1020, which is beyond the player at 1000, so the remaining frames do nothing. The front piece
// ends at 400 + 9 x 100 = 1300.
TEST_F(RoadHandlerTest, APlayerFarAheadRecyclesOnePiecePerFrame) {
  handler->SpawnRoads();
  player->transform().SetPosition({0, 0, 1000});
  Frames(1);
  EXPECT_FLOAT_EQ(handler->nextRecycleZ, 220);
  Frames(20);
  EXPECT_FLOAT_EQ(handler->nextRecycleZ, 1020);  // nine pieces moved, one per frame
  EXPECT_EQ(Zs().back(), 1300);
}

TEST_F(RoadHandlerTest, FirstFrameFindsThePlayerControllerAndTheRecyclePoint) {
  // Undoes the fixture's set-up, so the first frame has to find the player through its controller,
  // and the row holds just the piece added by hand.
  handler->player.reset();
  handler->roadTemplates.clear();
  eng::Object& a = engine->CreateObject("Piece", &handlerObject->transform());
  a.transform().SetPosition({0, 0, 30});
  handler->AddRoad(&a);
  handler->recycleOffset = 5;
  eng::Object& runner = engine->CreateObject("Player");
  runner.AddComponent<ButtonPlayerController>();
  Frames(1);
  EXPECT_EQ(handler->player.get(), &runner);
  // 30 for the piece, 100 for its length and 5 for the offset.
  EXPECT_FLOAT_EQ(handler->nextRecycleZ, 135);
  // A single piece moves ahead of itself.
  runner.transform().SetPosition({0, 0, 136});
  // The only piece is both rearmost and foremost, so its new place is its own z plus one length:
  // 30 + 100 = 130.
  Frames(1);
  EXPECT_FLOAT_EQ(a.transform().position().z, 130);
}

// Clearing happens before the check for templates, so the old pieces go even though nothing
// replaces them. No frame is run: unlike LevelMaker's roads, these children leave the list at
// once.
TEST_F(RoadHandlerTest, EmptyTemplatesWarnAndClearingRemovesChildrenAtOnce) {
  handler->SpawnRoads();
  handler->roadTemplates.clear();
  handler->SpawnRoads();
  EXPECT_TRUE(log->Contains("Road kalips listesi boş!"));
  EXPECT_TRUE(handler->roads.empty());
  EXPECT_TRUE(handlerObject->children().empty());
}

// Destroyed pieces must leave the row before a position is read or a piece is moved. With the
// piece at 0 gone, the first frame measures from 100 and gets 100 + 120 = 220.
TEST_F(RoadHandlerTest, DestroyedPiecesAreDroppedFromTheRow) {
  handler->SpawnRoads();
  engine->Destroy(handler->roads[0].get());
  Frames(1);  // the first frame measures from the rearmost piece still standing
  EXPECT_FLOAT_EQ(handler->nextRecycleZ, 220);
  handler->roads.front()->transform().SetPosition({0, 0, 100});
  engine->Destroy(handler->roads.front().get());
  Frames(1);
  // The second loss does not change the recycle point, so 221 is past it. The rearmost piece left,
  // at 200, moves to 400 + 100 = 500.
  player->transform().SetPosition({0, 0, 221});
  Frames(1);
  EXPECT_EQ(Zs(), (std::vector<float>{300, 400, 500}));
}

}  // namespace
