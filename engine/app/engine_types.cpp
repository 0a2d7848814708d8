#include "engine/app/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/audio/mixer.h"
#include "engine/audio/source.h"
#include "engine/core/registry.h"

namespace eng {

void RegisterEngineTypes() {
  auto& r = Registry::Get();
  r.Register<AnimationClip>("AnimationClip");
  r.Register<AnimatorController>("AnimatorController");
  r.Register<Animator>("Animator");
  r.Register<AudioMixer::Group>("AudioMixerGroup");
  r.Register<AudioMixer::Parameter>("AudioMixerParameter");
  r.Register<AudioMixer>("AudioMixer");
  r.Register<AudioSource>("AudioSource");
}

}  // namespace eng
