// The player's contact handler (fall, obstacle, goal), the pusher's impulse direction and the
// resolver's push-out.
#include <gtest/gtest.h>

#include "GameManager/GameManager.h"
#include "Physics/CollisionComponents.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Three components that react to contacts are tested, each with its own fixture. The player's
// handler runs in a loaded scene with a game manager and is judged by the game state and fail
// count. The pusher and the resolver are built by hand and are mostly given made-up contacts, so
// their impulses and moves can be compared with exact numbers. Where an effect needs a physics
// step, the tests advance a few frames before reading the body.
class PlayerContactTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("levels/l.json", R"({"name": "L"})");
    WriteAsset("c0.json", R"({"type": "ChapterData", "levelTemplates": ["levels/l.json"]})");
    engine->AddModule(std::make_unique<PhysicsWorld>());
    engine->AddModule(std::make_unique<TweenSystem>());
    // The trap, the goal and the plain object stand 50 units away and the player has no gravity,
    // so contacts come only from the tests. Layer 9 is an obstacle and 10 a goal, while 0 is in
    // neither mask.
    WriteAsset("game.json", R"({"objects": [
      {"id": 1, "name": "Player", "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"},
        {"type": "PlayerCollisionHandler"}]},
      {"name": "GM", "components": [{"type": "GameManager", "player": 1, "obstacleLayer": [9], "winLayer": [10, 11],
        "chapters": ["c0.json"]}]},
      {"name": "Trap", "layer": 9, "position": [50, 0, 0]}, {"name": "Goal", "layer": 10, "position": [0, 0, 50]},
      {"name": "Plain", "layer": 0, "position": [-50, 0, 0]}]})");
    engine->LoadSceneFileNow("game.json");
    engine->Step(1.f / 60);
    gm = GameManager::Instance();
    handler = engine->FindObjectByName("Player")->GetComponent<PlayerCollisionHandler>();
  }
  // A failed assertion in here leaves only this helper, and the calling test runs on.
  void Play() {
    gm->StartGame();
    Frames(1);
    ASSERT_EQ(gm->CurrentState(), GameState::Playing);
  }
  Object& Named(const char* n) { return *engine->FindObjectByName(n); }
  GameManager* gm = nullptr;
  PlayerCollisionHandler* handler = nullptr;
};

TEST_F(PlayerContactTest, FallBelowTheDeathHeightFailsOnce) {
  Play();
  Object& player = Named("Player");
  // A kinematic body is not moved by the simulation, so the player stays at exactly the height
  // that is set.
  player.GetComponent<Rigidbody>()->SetKinematic(true);
  player.transform().SetPosition({0, -10.0f, 0});
  Frames(1);
  EXPECT_EQ(gm->CurrentState(), GameState::Playing) << "exactly at the height is alive";
  player.transform().SetPosition({0, -10.01f, 0});
  // The player stays below the limit for three frames, yet the fall may be counted only once.
  Frames(3);
  EXPECT_EQ(gm->CurrentState(), GameState::GameOver);
  EXPECT_EQ(gm->GetFailCount(), 1);
}

TEST_F(PlayerContactTest, TriggerContactsReportObstaclesAndTheGoal) {
  struct Case {
    const char* object;
    GameState want;
  };
  const Case cases[] = {{"Trap", GameState::GameOver}, {"Goal", GameState::Win}, {"Plain", GameState::Playing}};
  // The trap comes first, so its fail count of 1 starts from a fresh manager.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    Play();
    Object& o = Named(c.object);
    auto* col = o.GetComponent<Collider>() ? o.GetComponent<Collider>() : o.AddComponent<BoxCollider>();
    col->SetTrigger(true);
    handler->OnTriggerEnter(*col);
    handler->OnTriggerEnter(*col);  // twice in one step: one fail
    EXPECT_EQ(gm->CurrentState(), c.want);
    if (c.want == GameState::GameOver) {
      EXPECT_EQ(gm->GetFailCount(), 1);
    }
    // Going back to the menu ends the finished game, so the next case can begin with Play.
    gm->GoToMainMenu();
  }
}

TEST_F(PlayerContactTest, GoalOutsidePlayingChangesNothing) {
  Play();
  Object& goal = Named("Goal");
  auto* col = goal.AddComponent<BoxCollider>();
  // The game is already lost when the goal is touched, and the late contact must not turn the loss
  // into a win.
  gm->OnPlayerHitObstacle();
  handler->OnTriggerEnter(*col);
  EXPECT_EQ(gm->CurrentState(), GameState::GameOver);
}

// ---------------------------------------------------------------- pusher

class PusherTest : public testing_support::EngineTest {
 protected:
  // Without gravity the other body keeps a velocity of zero until something pushes it, so any
  // change comes from the pusher.
  void SetUp() override {
    EngineTest::SetUp();
    engine->AddModule(std::make_unique<PhysicsWorld>());
    Object& p = engine->CreateObject("Pusher");
    pusher = p.AddComponent<CollisionPusher>();
    Object& o = engine->CreateObject("Other");
    body = o.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    other = o.AddComponent<SphereCollider>();
  }
  CollisionPusher* pusher = nullptr;
  Rigidbody* body = nullptr;
  Collider* other = nullptr;
};

TEST_F(PusherTest, BothModesPushTheOtherBodyAway) {
  // The other body stands on +x of the pusher; its contact normal points toward the pusher (-x).
  Collision c;
  c.collider = other;
  c.rigidbody = body;
  c.contacts.push_back({glm::vec3(0.5f, 0, 0), glm::vec3(-1, 0, 0), -0.01f});
  for (bool normal : {true, false}) {
    SCOPED_TRACE(normal);
    pusher->useContactNormal = normal;
    // The second argument is the other body's position. With normals the push goes against (-1, 0,
    // 0), and without them it goes from the pusher toward (1, 0, 0). Both give +x with a strength
    // of 10, plus 20 upward.
    glm::vec3 impulse = pusher->ImpulseFor(c, {1, 0, 0});
    EXPECT_NEAR(impulse.x, 10, 1e-4);
    EXPECT_NEAR(impulse.y, 20, 1e-4);
    EXPECT_NEAR(impulse.z, 0, 1e-4);
  }
}

TEST_F(PusherTest, SamePlaceWithoutNormalsPushesStraightUp) {
  Collision c;
  c.collider = other;
  c.rigidbody = body;
  pusher->useContactNormal = false;
  // Equal positions give no direction, and normalising a zero vector would yield NaN. The sideways
  // part must therefore drop out and leave the upward 20.
  EXPECT_EQ(pusher->ImpulseFor(c, pusher->transform().position()), glm::vec3(0, 20, 0));
}

TEST_F(PusherTest, OtherLayersAndBodilessContactsAreNotPushed) {
  Collision c;
  c.collider = other;
  c.rigidbody = nullptr;
  pusher->OnCollisionEnter(c);  // no body: nothing to push, nothing breaks
  c.rigidbody = body;
  // This mask holds only layer 3, which the other object is not on.
  pusher->targetLayers = LayerMask{1u << 3};
  pusher->OnCollisionEnter(c);
  // An impulse shows in the velocity after a physics step at the latest, so two frames pass before
  // the body is found at rest.
  Frames(2);
  EXPECT_EQ(body->velocity(), glm::vec3(0));
  pusher->targetLayers = LayerMask::All();
  pusher->useContactNormal = false;
  // The body now stands on the +z side, so the position-based push must send it toward +z and up.
  body->object().transform().SetPosition({0, 0, 2});
  pusher->OnCollisionEnter(c);
  Frames(3);
  EXPECT_GT(body->velocity().z, 0);
  EXPECT_GT(body->velocity().y, 0);
}

// ---------------------------------------------------------------- resolver

class ResolverTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->AddModule(std::make_unique<PhysicsWorld>());
    Object& o = engine->CreateObject("Body");
    body = o.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    o.AddComponent<BoxCollider>();
    resolver = o.AddComponent<CollisionResolver>();
  }
  Rigidbody* body = nullptr;
  CollisionResolver* resolver = nullptr;
};

TEST_F(ResolverTest, ShallowContactsAreIgnoredAndDeepOnesPushOut) {
  struct Case {
    float separation;
    float wantMove;
  };
  // Depth is the negated separation. Contacts 0.01 and 0.02 deep are ignored, so 0.02 itself still
  // counts as shallow. Deeper ones move the body farther than the depth, 0.15 for 0.05, but not in
  // proportion, as 0.3 gives 0.48.
  const Case cases[] = {{-0.01f, 0}, {-0.02f, 0}, {-0.05f, 0.15f}, {-0.3f, 0.48f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.separation);
    // Position and velocity are set anew for each case, since a push-out from the case before
    // would otherwise add to the next.
    body->Teleport({0, 0, 0}, glm::quat(1, 0, 0, 0));
    body->SetVelocity({0, -2, 0});
    resolver->ResolveContacts({{glm::vec3(0), glm::vec3(0, 1, 0), c.separation}});
    EXPECT_NEAR(body->object().transform().position().y, c.wantMove, 1e-5);
    // The fall of -2 runs into the surface, so a push-out cancels it, while an ignored contact
    // leaves it alone.
    EXPECT_NEAR(body->velocity().y, c.wantMove > 0 ? 0 : -2, 1e-5);
  }
}

TEST_F(ResolverTest, ABodyMovingAwayKeepsItsVelocity) {
  // The contact is deep enough to push out, but the velocity already points along the normal with
  // +3, so neither that part nor the sideways 1 may change.
  body->SetVelocity({1, 3, 0});
  resolver->ResolveContacts({{glm::vec3(0), glm::vec3(0, 1, 0), -0.05f}});
  EXPECT_EQ(body->velocity(), glm::vec3(1, 3, 0));
}

TEST_F(ResolverTest, TheSweepLiftsABodySunkIntoTheGround) {
  Object& ground = engine->CreateObject("Ground");
  auto* box = ground.AddComponent<BoxCollider>();
  // The ground is 1 high and centred at -0.5, which puts its top at y = 0.
  box->SetSize({10, 1, 10});
  ground.transform().SetPosition({0, -0.5f, 0});
  // A kinematic body is not pushed out by the physics solver, so a lift can only come from the
  // resolver's own sweep.
  body->SetKinematic(true);
  body->Teleport({0, 0.3f, 0}, glm::quat(1, 0, 0, 0));  // the unit box sinks 0.2 into the ground
  Frames(3);
  // Resting on the ground would put the box's centre at 0.5. The limit of 0.45 leaves some slack
  // but lies well above the start at 0.3.
  EXPECT_GT(body->object().transform().position().y, 0.45f);
}

}  // namespace
