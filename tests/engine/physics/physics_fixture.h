#pragma once
// An engine with the 3D physics world at the fixed step of 0.02 s, one physics step per frame,
// and helpers that build bodies and colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "support/fixture.h"

namespace physics_test {

using namespace eng;

enum class Body { None, Dynamic, Kinematic };

// Logs every contact report it receives as "<hook> <other object name>".
class ContactLog : public Component {
 public:
  std::vector<std::string> lines;
  std::vector<std::string>* mirror = nullptr;  // also receives every line (outlives the log)
  std::vector<Collision> collisions;  // copies of the collision reports, in order
  std::function<void(const std::string& hook, Collider& other)> onReport;

  void OnTriggerEnter(Collider& c) override { Add("TriggerEnter", c); }
  void OnTriggerStay(Collider& c) override { Add("TriggerStay", c); }
  void OnTriggerExit(Collider& c) override { Add("TriggerExit", c); }
  void OnCollisionEnter(const Collision& c) override { AddCollision("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { AddCollision("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { AddCollision("CollisionExit", c); }

  // The lines without repeated stays: "TriggerStay x" once per run of them.
  std::vector<std::string> Compact() const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (out.empty() || out.back() != l || l.find("Stay") == std::string::npos) out.push_back(l);
    return out;
  }

 private:
  void Add(const std::string& hook, Collider& c) {
    lines.push_back(hook + " " + c.object().name());
    if (mirror) mirror->push_back(lines.back());
    if (onReport) onReport(hook, c);
  }
  void AddCollision(const std::string& hook, const Collision& c) {
    collisions.push_back(c);
    Add(hook, *c.collider);
  }
};

class PhysicsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddWorld();
  }
  // A fresh engine and world, for a test that runs several scenes.
  void ResetEngine() {
    MakeEngine();
    AddWorld();
  }
  void AddWorld() {
    world = &engine->AddModule(std::make_unique<PhysicsWorld>());
    engine->time().fixedDeltaTime = 0.02f;
  }
  // n frames of exactly one physics step each.
  void Steps(int n) { Frames(n, 0.02f); }

  // `position` is local to `parent` when one is given.
  Object& Make(const std::string& name, glm::vec3 position, Body body, Transform* parent = nullptr) {
    Object& o = engine->CreateObject(name, parent);
    o.transform().SetLocalPosition(position);
    if (body != Body::None) {
      auto* rb = o.AddComponent<Rigidbody>();
      rb->SetKinematic(body == Body::Kinematic);
    }
    return o;
  }
  BoxCollider& AddBox(Object& o, glm::vec3 size, bool trigger = false) {
    auto* c = o.AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    return *c;
  }
  SphereCollider& AddSphere(Object& o, float radius, bool trigger = false) {
    auto* c = o.AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    return *c;
  }
  // A static floor 40 x 1 x 40 whose top face is at y = 0.
  Object& Floor(int layer = 0) {
    Object& o = Make("Floor", {0, -0.5f, 0}, Body::None);
    o.SetLayer(layer);
    AddBox(o, {40, 1, 40});
    return o;
  }

  PhysicsWorld* world = nullptr;
};

}  // namespace physics_test
