/*
 * Runs a state machine described by data and writes the resulting pose to the transforms below the
 * animator's object. OnCreate copies the controller's parameters and enters its first state; after
 * that the setters change parameters, and each Advance starts at most one transition, moves the
 * state times and calls Apply to sample the clips. State numbers are indexes into the controller's
 * state list, with -1 for none, so that list must not shrink or be reordered while an animator
 * uses it.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/vecmath.h"

namespace eng {

// ---------------------------------------------------------------- clips

void AnimationClip::Track::Reflect(TypeBuilder<Track>& t) {
  t.Field("path", &Track::path);
  t.Field("property", &Track::property);
  t.Field("keys", &Track::keys);
}

// Needs keys in time order, which OnValidate sees to. Times outside the keys hold the first or
// last value, and a track without keys gives zero. With keys at 0 and 0.3 holding 20 and -20, time
// 0.15 gives a weight of 0.5 and the value 0.
glm::vec3 AnimationClip::Track::Sample(float time) const {
  if (keys.empty()) return glm::vec3(0);
  if (time <= keys.front().x) return glm::vec3(keys.front().y, keys.front().z, keys.front().w);
  for (size_t i = 1; i < keys.size(); ++i) {
    const glm::vec4& a = keys[i - 1];
    const glm::vec4& b = keys[i];
    if (time <= b.x) {
      float span = b.x - a.x;
      // Two keys at practically the same time form a step: the later one wins, and there is no
      // division by a zero span.
      float t = span > 1e-6f ? (time - a.x) / span : 1.f;
      return glm::mix(glm::vec3(a.y, a.z, a.w), glm::vec3(b.y, b.z, b.w), t);
    }
  }
  return glm::vec3(keys.back().y, keys.back().z, keys.back().w);
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
  t.Menu("Animation/Clip").AssetName("Clip");
  t.Field("length", &AnimationClip::length);
  t.Field("loop", &AnimationClip::loop);
  t.Field("tracks", &AnimationClip::tracks);
}

void AnimationClip::OnValidate() {
  // Written as a negated test so that NaN is replaced too; normalizedTime divides by this length.
  if (!(length > 0)) length = 1;
  // The stable sort keeps the authored order of keys that share a time, which decides the value
  // after a step.
  for (auto& tr : tracks)
    std::stable_sort(tr.keys.begin(), tr.keys.end(), [](const glm::vec4& a, const glm::vec4& b) { return a.x < b.x; });
}

// ---------------------------------------------------------------- controller

void AnimatorController::Parameter::Reflect(TypeBuilder<Parameter>& t) {
  t.Field("name", &Parameter::name);
  t.Field("kind", &Parameter::kind);
  t.Field("default", &Parameter::defaultValue);
}
void AnimatorController::State::Reflect(TypeBuilder<State>& t) {
  t.Field("name", &State::name);
  t.Field("clip", &State::clip);
  t.Field("speed", &State::speed);
}
void AnimatorController::Condition::Reflect(TypeBuilder<Condition>& t) {
  t.Field("parameter", &Condition::parameter);
  t.Field("mode", &Condition::mode);
  t.Field("threshold", &Condition::threshold);
}
void AnimatorController::Transition::Reflect(TypeBuilder<Transition>& t) {
  t.Field("from", &Transition::from);
  t.Field("to", &Transition::to);
  t.Field("duration", &Transition::duration);
  t.Field("exitTime", &Transition::exitTime);
  t.Field("conditions", &Transition::conditions);
}
void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
  t.Menu("Animation/Animator Controller").AssetName("Controller");
  t.Field("parameters", &AnimatorController::parameters);
  t.Field("states", &AnimatorController::states);
  t.Field("transitions", &AnimatorController::transitions);
}

// Returns the first match when names repeat, and -1 when there is none.
int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- animator

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Menu("Animation/Animator");
  t.Field("controller", &Animator::controller);
  t.Field("speed", &Animator::speed);
  t.State("state", &Animator::currentName_);
  t.State("stateTime", &Animator::stateTime_);
  t.Method("SetTrigger", &Animator::SetTrigger);
  t.Method("ResetTrigger", &Animator::ResetTrigger);
  t.Method("Play", &Animator::Play);
}

void Animator::OnCreate() { InitParameters(); }

// Runs from OnCreate alone, so the controller has to be in place by then for its parameters and
// default state to take effect.
void Animator::InitParameters() {
  params_.clear();
  state_ = -1;
  if (!controller) return;
  // Values are copied per animator because the controller is shared; writing a default there would
  // change it for its other users. If a name repeats, the last entry wins.
  for (auto& p : controller->parameters) params_[p.name] = {p.kind, p.defaultValue};
  if (!controller->states.empty()) {
    state_ = 0;
    currentName_ = controller->states[0].name;
  }
}

// A parameter of another kind is treated as a missing one, so SetFloat on a Bool warns and changes
// nothing.
Animator::ParamValue* Animator::Param(const std::string& name, AnimParamKind kind, bool warn) {
  auto it = params_.find(name);
  if (it == params_.end() || it->second.kind != kind) {
    if (warn) Log::Warning("Animator parameter \"" + name + "\" does not exist on " + object().name());
    return nullptr;
  }
  return &it->second;
}

// Reads without checking the kind, so a condition or getter can use any parameter: GetFloat on a
// Bool that is set gives 1.
const Animator::ParamValue* Animator::Param(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetBool(const std::string& n, bool v) {
  if (auto* p = Param(n, AnimParamKind::Bool, true)) p->value = v ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& n) const {
  const ParamValue* p = Param(n);
  return p && p->value != 0;
}
void Animator::SetFloat(const std::string& n, float v) {
  // Keeps the old value instead of storing NaN, with which neither Greater nor Less could hold.
  if (!std::isfinite(v)) return;
  if (auto* p = Param(n, AnimParamKind::Float, true)) p->value = v;
}
float Animator::GetFloat(const std::string& n) const {
  const ParamValue* p = Param(n);
  return p ? p->value : 0.f;
}
void Animator::SetInteger(const std::string& n, int v) {
  // All kinds share one float, so whole numbers are exact only up to 16777216 in size.
  if (auto* p = Param(n, AnimParamKind::Int, true)) p->value = static_cast<float>(v);
}
int Animator::GetInteger(const std::string& n) const {
  const ParamValue* p = Param(n);
  return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetTrigger(const std::string& n) {
  if (auto* p = Param(n, AnimParamKind::Trigger, true)) p->value = 1;
}
void Animator::ResetTrigger(const std::string& n) {
  // Unlike setting, resetting a trigger that does not exist is silent.
  if (auto* p = Param(n, AnimParamKind::Trigger, false)) p->value = 0;
}

bool Animator::HasState(const std::string& s) const { return controller && controller->FindState(s) >= 0; }

const std::string& Animator::currentStateName() const { return currentName_; }

// Not wrapped for loops: 1.5 s into a 0.6 s clip gives 2.5, so an exit time of 2 waits for two
// full rounds. A state without a clip counts as one second long.
float Animator::normalizedTime() const {
  if (!controller || state_ < 0) return 0;
  const auto& st = controller->states[static_cast<size_t>(state_)];
  float len = st.clip ? st.clip->length : 1.f;
  return stateTime_ / len;
}

void Animator::Play(const std::string& name) {
  if (!controller) return;
  int s = controller->FindState(name);
  if (s < 0) {
    Log::Warning("Animator state \"" + name + "\" not found on " + object().name());
    return;
  }
  if (s == state_) return;  // keeps playing
  state_ = s;
  stateTime_ = 0;
  // Drops any fade in progress, so the new state shows at full weight; Apply then writes its pose
  // at once, not at the next frame.
  fromState_ = -1;
  blend_ = 1;
  currentName_ = name;
  Apply();
}

// All conditions must hold, and an empty list holds, which leaves exitTime as the only gate.
// Nothing is changed here: a trigger tested alongside a condition that fails stays set.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
  for (auto& c : t.conditions) {
    const ParamValue* p = Param(c.parameter);
    if (!p) return false;
    switch (c.mode) {
      case AnimConditionMode::If: if (p->value == 0) return false; break;
      case AnimConditionMode::IfNot: if (p->value != 0) return false; break;
      case AnimConditionMode::Greater: if (!(p->value > c.threshold)) return false; break;
      case AnimConditionMode::Less: if (!(p->value < c.threshold)) return false; break;
      case AnimConditionMode::Equals: if (p->value != c.threshold) return false; break;
      case AnimConditionMode::NotEqual: if (p->value == c.threshold) return false; break;
    }
  }
  if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
  return true;
}

// Clears the triggers the transition tested, then makes the current state the one that fades out.
// The old state and time must be saved before they are overwritten. If a fade was already running,
// its older state is dropped.
void Animator::StartTransition(int to, float duration, const AnimatorController::Transition* consumed) {
  if (consumed)
    for (auto& c : consumed->conditions)
      if (auto it = params_.find(c.parameter); it != params_.end() && it->second.kind == AnimParamKind::Trigger)
        it->second.value = 0;
  // A duration of zero or less is a cut: no state to fade from and full weight at once.
  fromState_ = duration > 0 ? state_ : -1;
  fromTime_ = stateTime_;
  state_ = to;
  stateTime_ = 0;
  blend_ = duration > 0 ? 0.f : 1.f;
  blendDuration_ = duration;
  currentName_ = controller->states[static_cast<size_t>(to)].name;
}

void Animator::OnFrame() { Advance(engine().time().deltaTime * speed); }

void Animator::Advance(float dt) {
  if (!controller || state_ < 0 || !std::isfinite(dt)) return;
  // Transitions: from any state first, then from the current one.
  for (int pass = 0; pass < 2; ++pass) {
    bool fired = false;
    for (auto& t : controller->transitions) {
      bool any = t.from == "Any";
      // The first pass looks only at "Any" transitions, the second only at those leaving the
      // current state.
      if ((pass == 0) != any) continue;
      if (!any && t.from != currentName_) continue;
      int to = controller->FindState(t.to);
      // An "Any" transition to the current state is skipped, or a Bool that stays true would
      // restart it every frame. A transition that names its own state as the target is allowed.
      if (to < 0 || (any && to == state_)) continue;
      if (!ConditionsHold(t)) continue;
      StartTransition(to, t.duration, &t);
      fired = true;
      break;
    }
    // One transition for each call, so going from one state through a second to a third takes at
    // least two frames. Within a pass, list order decides.
    if (fired) break;
  }
  // Looked up after the transitions, so a state just entered already gets this frame's time.
  auto& st = controller->states[static_cast<size_t>(state_)];
  stateTime_ += dt * st.speed;
  if (fromState_ >= 0) {
    fromTime_ += dt * controller->states[static_cast<size_t>(fromState_)].speed;
    // The fade runs on dt without the state's own speed: with a duration of 0.1 and steps of 0.02
    // the weight rises by 0.2 each time and the fade ends on the fifth.
    blend_ = blendDuration_ > 0 ? std::min(1.f, blend_ + dt / blendDuration_) : 1.f;
    if (blend_ >= 1) fromState_ = -1;
  }
  Apply();
}

// Found objects are cached by path. An empty handle, from a destroyed object or a path not found
// earlier, is looked up again, so a child created later is still picked up.
Transform* Animator::Target(const std::string& path) {
  auto it = targets_.find(path);
  if (it != targets_.end())
    if (Object* o = it->second.get()) return &o->transform();
  Transform* t = path.empty() ? &transform() : transform().Find(path);
  targets_[path] = t ? &t->object() : nullptr;
  return t;
}

static float ClipTime(const AnimationClip& c, float t) {
  // Wraps looping time, so 1.5 in a 0.6 clip samples at 0.3; negative time counts as 0. Clips that
  // do not loop hold their last pose.
  if (c.loop) return c.length > 0 ? std::fmod(std::max(0.f, t), c.length) : 0.f;
  return std::clamp(t, 0.f, c.length);
}

void Animator::Apply() {
  auto& cur = controller->states[static_cast<size_t>(state_)];
  const AnimationClip* from =
      fromState_ >= 0 ? controller->states[static_cast<size_t>(fromState_)].clip.get() : nullptr;
  // A state without a clip writes nothing, so the transforms stay as they were left.
  if (!cur.clip) return;
  float tc = ClipTime(*cur.clip, stateTime_);
  for (auto& track : cur.clip->tracks) {
    Transform* t = Target(track.path);
    if (!t) continue;
    glm::vec3 v = track.Sample(tc);
    if (from && blend_ < 1) {
      // Only tracks of the current clip are written. One with no match in the fading clip takes
      // its full value at once, and tracks found only in the fading clip stop.
      for (auto& ft : from->tracks)
        if (ft.path == track.path && ft.property == track.property) {
          // Rotations are mixed as Euler degrees, component by component, before they become
          // quaternions: halfway from 350 to 10 is 180, not 0.
          v = glm::mix(ft.Sample(ClipTime(*from, fromTime_)), v, blend_);
          break;
        }
    }
    switch (track.property) {
      case AnimProperty::Position: t->SetLocalPosition(v); break;
      case AnimProperty::Rotation: t->SetLocalRotation(EulerToQuat(v)); break;
      case AnimProperty::Scale: t->SetLocalScale(v); break;
    }
  }
}

}  // namespace eng
