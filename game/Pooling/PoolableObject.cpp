/*
 * Ties an object's reset, timed return and cleanup to the pool's spawn and despawn hooks. The
 * timer and a call by hand share one way back, ReturnToPool.
 */
#include "Pooling/PoolableObject.h"

#include "Pooling/PoolManager.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace PoolSystem {

void PoolableObject::Reflect(eng::TypeBuilder<PoolableObject>& t) {
  t.Field("autoReturn", &PoolableObject::autoReturn);
  t.Field("autoReturnTime", &PoolableObject::autoReturnTime);
  t.Method("ReturnToPool", &PoolableObject::ReturnToPool);
}

void PoolableObject::OnSpawn() {
  ResetObject();
  // Runs after the reset. With a time of 0 or less no routine starts, and the copy stays out until
  // something returns it.
  if (autoReturn && autoReturnTime > 0) StartRoutine(AutoReturnRoutine(autoReturnTime));
}

void PoolableObject::OnDespawn() { CleanupObject(); }

void PoolableObject::ReturnToPool() {
  if (PoolManager* manager = PoolManager::Instance()) manager->Return<PoolableObject>(this);
}

void PoolableObject::ResetObject() {
  // Replaces an authored scale too, so a subclass that needs another size sets it after calling
  // this base version.
  transform().SetLocalScale(glm::vec3(1));
  if (auto* body = object().GetComponent<eng::Rigidbody>()) {
    body->SetVelocity(glm::vec3(0));
    body->SetAngularVelocity(glm::vec3(0));
  }
  if (auto* body = object().GetComponent<eng::Rigidbody2D>()) {
    body->SetVelocity(glm::vec2(0));
    body->SetAngularVelocity(0);
  }
  for (auto* c : object().GetComponentsInChildren<eng::Collider>()) c->SetEnabled(true);
  for (auto* c : object().GetComponentsInChildren<eng::Collider2D>()) c->SetEnabled(true);
}

void PoolableObject::CleanupObject() {
  StopAllRoutines();
  for (auto* p : object().GetComponentsInChildren<eng::ParticleSystem>())
    p->Stop(true, eng::ParticleStop::StopEmittingAndClear);
  for (auto* t : object().GetComponentsInChildren<eng::TrailRenderer>()) t->Clear();
}

eng::Routine PoolableObject::AutoReturnRoutine(float delay) {
  // The delay is copied into the coroutine, so changing autoReturnTime during the wait does not
  // move this return.
  co_await eng::Wait::Seconds(delay);
  ReturnToPool();
}

}  // namespace PoolSystem
