/*
 * Counts frame time towards the next draw and places each copy around this object; EmitOnce shares
 * the same path but leaves the timer alone.
 */
#include "Pooling/PooledEmitter.h"

#include "Pooling/PoolManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/random.h"

namespace PoolSystem {

void PooledEmitter::Reflect(eng::TypeBuilder<PooledEmitter>& t) {
  t.Field("poolName", &PooledEmitter::poolName);
  t.Field("interval", &PooledEmitter::interval);
  t.Field("spread", &PooledEmitter::spread);
  t.State("emitted", &PooledEmitter::emitted);
  t.Method("Emit", &PooledEmitter::EmitOnce);
}

void PooledEmitter::OnFrame() {
  // The negated test also stops on a NaN interval, which `interval <= 0` would let through.
  if (!(interval > 0)) return;
  timer_ += engine().time().deltaTime;
  if (timer_ < interval) return;
  // Keeping the remainder holds the average rate: at interval 0.5, a timer of 0.6 carries 0.1
  // over, while 1.3 leaves 0.8 and is zeroed below.
  timer_ -= interval;
  if (timer_ >= interval) timer_ = 0;  // a long frame draws once, not a burst
  Emit();
}

eng::Object* PooledEmitter::Emit() {
  PoolManager* manager = PoolManager::Instance();
  if (!manager) return nullptr;
  PoolBase* pool = manager->FindNamedPool(poolName);
  if (!pool) {
    eng::Log::Error("Pool with name " + poolName + " not found");
    return nullptr;
  }
  eng::Random& random = engine().random();
  glm::vec3 offset;
  for (int i = 0; i < 3; ++i) offset[i] = random.Range(-spread[i], spread[i]);
  eng::Object* copy = pool->GetObjectAt(transform().position() + offset);
  if (copy) ++emitted;
  return copy;
}

}  // namespace PoolSystem
