#pragma once
// Contact components of the 3D physics world.
//
//   PlayerCollisionHandler  on the player: a fall below deathYPosition and touches of the
//                           obstacle or win layers (the game manager's masks) go to the game
//                           manager, which ignores them outside Playing, so a level ends once.
//                           An object on both layers fails the level.
//   CollisionPusher         gives every body that touches it an impulse away from the pusher,
//                           sideways plus an upward part: ((h + (0, upwardForce, 0)) × pushForce)
//                           with h the flattened unit direction from the pusher to the body
//                           (taken from the first contact's normal, reversed, or from the
//                           centres). Both modes push the body away.
//   CollisionResolver       moves its own body out of colliders it sinks into deeper than
//                           skinWidth and removes the velocity part pointing into them, from the
//                           contact reports and from an overlap sweep at every physics step.
//
// Contact normals point out of the other collider toward the receiving one.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

class PlayerCollisionHandler : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PlayerCollisionHandler>& t);
  void OnFrame() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;

  // Fall Death
  float deathYPosition = -10;

 private:
  void Touched(eng::Object& other);
};

class CollisionPusher : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CollisionPusher>& t);
  void OnCollisionEnter(const eng::Collision& collision) override { Push(collision); }
  void OnCollisionStay(const eng::Collision& collision) override {
    if (pushOnStay) Push(collision);
  }
  // The impulse given to a body at `otherPosition` touching with `collision`'s contacts.
  glm::vec3 ImpulseFor(const eng::Collision& collision, glm::vec3 otherPosition) const;

  // Push Settings
  float pushForce = 10;        // İtme kuvveti
  float upwardForce = 2;       // Yukarı doğru ek kuvvet (0 = yok)
  eng::LayerMask targetLayers = eng::LayerMask::All();  // Sadece bu layer'daki objeleri it
  // Options
  bool pushOnStay = true;      // Sürekli temas halinde de itmeye devam et
  bool useContactNormal = true;  // İtme yönünü normalden al (false = merkeze göre)

 private:
  void Push(const eng::Collision& collision);
};

class CollisionResolver : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CollisionResolver>& t);
  void OnCreate() override;
  void OnCollisionEnter(const eng::Collision& collision) override { Resolve(collision); }
  void OnCollisionStay(const eng::Collision& collision) override { Resolve(collision); }
  void OnPhysicsStep() override;
  // The contact step on its own: each contact deeper than skinWidth moves the object by
  // n × max(|s| + skinWidth, minPushDistance) × pushMultiplier and removes the inward speed.
  void ResolveContacts(const std::vector<eng::ContactPoint>& contacts);

  // Settings
  float minPushDistance = 0.1f;  // Minimum itme mesafesi
  float pushMultiplier = 1.5f;   // İtme kuvveti çarpanı
  float skinWidth = 0.02f;       // Penetrasyon kontrolü için ekstra mesafe
  // Layers
  eng::LayerMask collisionLayers = eng::LayerMask::All();  // Bu layer'larla çarpışmayı çöz

 private:
  void Resolve(const eng::Collision& collision);
  void MoveBy(glm::vec3 delta);
  void RemoveInward(glm::vec3 n);

  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::Collider> col;
  std::vector<eng::Collider*> found_;
};
