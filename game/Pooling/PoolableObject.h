#pragma once
// A ready-made pooled component: resets itself when handed out, cleans up when taken back, and
// can go back to its pool by itself after a set time.
//
// Handed out (OnSpawn): ResetObject puts the local scale back to (1, 1, 1), stills the 3D and 2D
// rigid bodies on the object and enables every 3D and 2D collider on it and its active children.
// With autoReturn set and autoReturnTime > 0, the object then returns itself through the pool
// manager (as a PoolableObject) autoReturnTime seconds of scaled game time later. The wait runs
// on this component, so a copy taken back earlier by hand drops its pending automatic return:
// it never cuts short the copy's next hand-out.
//
// Taken back (OnDespawn): CleanupObject stops every routine of this component, stops and clears
// the particle systems (with their child systems) and clears the trails on the object and its
// active children.
//
// Subclasses extend ResetObject and CleanupObject.
#include "Pooling/Pool.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace PoolSystem {

class PoolableObject : public eng::Component, public IPoolable {
 public:
  static void Reflect(eng::TypeBuilder<PoolableObject>& t);

  void OnSpawn() override;
  void OnDespawn() override;
  // Gives this object back through the pool manager (as a PoolableObject).
  void ReturnToPool();

  // ---- Pool Settings ----
  bool autoReturn = false;
  float autoReturnTime = 3;  // seconds

 protected:
  virtual void ResetObject();
  virtual void CleanupObject();

 private:
  eng::Routine AutoReturnRoutine(float delay);
};

}  // namespace PoolSystem
