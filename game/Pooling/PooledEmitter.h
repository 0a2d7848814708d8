#pragma once
// Draws one copy from a named pool every `interval` seconds of scaled game time, at this
// object's position plus a random offset within +-spread on each axis. A showcase of the pools
// for demo scenes; pooled objects that return themselves (PoolableObject's autoReturn) keep the
// pool's size steady.
//
//   {"type": "PooledEmitter", "poolName": "Balls", "interval": 0.25, "spread": [1, 0, 1]}
//
// The pool is drawn from as whole objects of the element type it was made with; a name the
// manager does not know is its own error ("Pool with name {0} not found"), once per draw.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace PoolSystem {

class PooledEmitter : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PooledEmitter>& t);

  void OnFrame() override;
  // Draws one copy now; the drawn object, or null.
  eng::Object* Emit();
  void EmitOnce() { Emit(); }

  std::string poolName;
  float interval = 0.5f;   // seconds between draws; 0 or less: no automatic draws
  glm::vec3 spread{0};     // random offset range on each axis
  int emitted = 0;         // run-time: draws that gave a copy

 private:
  float timer_ = 0;
};

}  // namespace PoolSystem
