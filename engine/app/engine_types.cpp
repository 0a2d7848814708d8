/*
 * Binds engine classes to the text names they are known by in the single registry that
 * Registry::Get returns. Physics, animation, ad, network and audio types are entered here
 * directly, each as a class paired with its name. The render and UI sets are added last, by
 * functions of their own.
 */
#include "engine/app/engine_types.h"

#include "engine/ads/ad_settings.h"
#include "engine/anim/animator.h"
#include "engine/audio/mixer.h"
#include "engine/audio/source.h"
#include "engine/core/registry.h"
#include "engine/net/reachability.h"
#include "engine/ui/ui_registration.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/render/render_types.h"

namespace eng {

void RegisterEngineTypes() {
  auto& r = Registry::Get();
  r.Register<PhysicsMaterial>("PhysicsMaterial");
  r.Register<Rigidbody>("Rigidbody");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<MeshCollider>("MeshCollider");
  r.Register<CharacterMover>("CharacterMover");
  r.Register<Rigidbody2D>("Rigidbody2D");
  r.Register<CircleCollider2D>("CircleCollider2D");
  r.Register<BoxCollider2D>("BoxCollider2D");
  r.Register<AnimationClip>("AnimationClip");
  r.Register<AnimatorController>("AnimatorController");
  r.Register<Animator>("Animator");
  r.Register<AdUnitIds>("AdUnitIds");
  r.Register<AdFormatBehaviour>("AdFormatBehaviour");
  r.Register<AdNetworkSettings>("AdNetworkSettings");
  r.Register<NetworkSettings>("NetworkSettings");
  // A nested class is registered without its scope operator, so AudioMixer::Group goes by
  // AudioMixerGroup; the string is separate from the C++ spelling and has to be kept in step by
  // hand.
  r.Register<AudioMixer::Group>("AudioMixerGroup");
  r.Register<AudioMixer::Parameter>("AudioMixerParameter");
  r.Register<AudioMixer>("AudioMixer");
  r.Register<AudioSource>("AudioSource");
  RegisterRenderTypes();
  RegisterUiTypes();
}

}  // namespace eng
