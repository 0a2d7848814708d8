#pragma once
// Shared set-up of the tween tests: an engine with a tween system and a component with plain
// values to tween.
#include <memory>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

namespace tween_test {

struct Meter : eng::Component {
  float value = 0;
  int count = 0;
  glm::vec3 vec{0};
  eng::Color color{0, 0, 0, 0};
};

class TweenTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tweens = &engine->AddModule(std::make_unique<eng::TweenSystem>());
  }
  Meter& MakeMeter(const char* name = "Meter") {
    return *engine->CreateObject(name).AddComponent<Meter>();
  }
  // meter.value from where it is to `to`.
  eng::Tween FloatTo(Meter& m, float to, float duration) {
    return tweens->To(
        m, [](Meter& x) { return x.value; }, [](Meter& x, float v) { x.value = v; }, to, duration);
  }
  // Advances the tween system alone by dt on both clocks.
  void Step(float dt) { tweens->Advance(dt, dt); }

  eng::TweenSystem* tweens = nullptr;
};

}  // namespace tween_test
