// A few steps of a small world in an engine of their own, run once as the program starts.
#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"

namespace eng {

namespace {

// Hears every kind of contact report, so that their delivery runs too.
class WarmUpListener : public Component {
 public:
  int heard = 0;
  void OnCollisionEnter(const Collision&) override { ++heard; }
  void OnCollisionStay(const Collision&) override { ++heard; }
  void OnCollisionExit(const Collision&) override { ++heard; }
  void OnTriggerEnter(Collider&) override { ++heard; }
  void OnTriggerStay(Collider&) override { ++heard; }
  void OnTriggerExit(Collider&) override { ++heard; }
};

}  // namespace

void PhysicsWorld::WarmUp() {
  if (Engine::TryGet()) return;  // only before the program's engine: it would take its place
  EngineConfig cfg;
  cfg.scratch = true;
  cfg.seed = 1;
  Engine engine(cfg);
  PhysicsWorld& world = engine.AddModule(std::make_unique<PhysicsWorld>());
  engine.time().fixedDeltaTime = 0.02f;

  Object& floor = engine.CreateObject("Floor");
  floor.transform().SetLocalPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>()->SetSize({20, 1, 20});

  // A capsule and a box on the floor, a sphere falling on the box, a body of two boxes (a
  // compound), and a kinematic trigger moving through the capsule.
  auto body = [&](const char* name, glm::vec3 at, bool kinematic) -> Object& {
    Object& o = engine.CreateObject(name);
    o.transform().SetLocalPosition(at);
    o.AddComponent<Rigidbody>()->SetKinematic(kinematic);
    o.AddComponent<WarmUpListener>();
    return o;
  };
  Object& capsule = body("Capsule", {0, 1, 0}, false);
  auto* cap = capsule.AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(2);
  capsule.GetComponent<Rigidbody>()->SetFreezeRotation(true, false, true);
  body("Box", {3, 0.5f, 0}, false).AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  body("Sphere", {3, 2, 0}, false).AddComponent<SphereCollider>()->SetRadius(0.5f);
  Object& pair = body("Pair", {-3, 1, 0}, false);
  for (float x : {-0.5f, 0.5f}) {
    Object& part = engine.CreateObject("Part", &pair.transform());
    part.transform().SetLocalPosition({x, 0, 0});
    part.AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  }
  Object& gate = body("Gate", {-2, 1, 0}, true);
  auto* trigger = gate.AddComponent<BoxCollider>();
  trigger->SetSize({1, 2, 1});
  trigger->SetTrigger(true);

  std::vector<Collider*> found;
  for (int i = 0; i < 40; ++i) {
    gate.GetComponent<Rigidbody>()->MovePosition({-2 + 0.1f * float(i), 1, 0});
    capsule.GetComponent<Rigidbody>()->SetVelocity({0.5f, 0, 0});
    engine.Step(0.02f);
    world.Raycast({0, 3, 0}, {0, -1, 0}, 10);
    world.SphereCast({0, 3, 0}, 0.2f, {0, -1, 0}, 10);
    world.OverlapBox({0, 0.5f, 0}, {1, 1, 1}, glm::quat(1, 0, 0, 0), found);
    world.OverlapSphere({3, 1, 0}, 1, found);
    if (i == 30) capsule.SetActive(false);  // and taken out again
  }
}

}  // namespace eng
