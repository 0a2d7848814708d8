#pragma once
#include "engine/core/component.h"
#include "engine/core/registry.h"

// Placed on ground objects: the forward speed of a jump taken from this ground.
class JumpInfo : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<JumpInfo>& t) {
    t.Menu("Game/Jump Info");
    // "Bu zemin üzerinde zıplandığında kullanılacak ileri kuvvet"
    t.Field("jumpForwardForce", &JumpInfo::jumpForwardForce);
  }
  float jumpForwardForce = 5;
};
