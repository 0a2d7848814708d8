#pragma once
// The animator: parameters (bool, float, int, trigger), states that play transform clips, and
// transitions on parameter conditions, all authored as data.
//
// Clip record:
//   {"type": "AnimationClip", "length": 0.6, "loop": true,
//    "tracks": [{"path": "LegL", "property": "rotation", "keys": [[0, 20, 0, 0], [0.3, -20, 0, 0]]}]}
//   A track keys one child's local "position", "rotation" (Euler degrees) or "scale" by its path
//   below the animator's object ("" is the object itself); values between keys are linear.
// Controller record:
//   {"type": "AnimatorController",
//    "parameters": [{"name": "IsWalking", "kind": "Bool"}, {"name": "Open", "kind": "Trigger"}],
//    "states": [{"name": "Idle", "clip": "anim/idle.json", "speed": 1}, ...],   // first = default
//    "transitions": [{"from": "Any", "to": "Walk", "duration": 0.1,
//                     "conditions": [{"parameter": "IsWalking", "mode": "If"}]}]}
//   Modes: If, IfNot (bools and triggers), Greater, Less (floats and ints), Equals, NotEqual (ints).
//   A transition with "exitTime" >= 0 also waits until the state's normalised time reaches it.
//   "Any" transitions are tested first and never lead to the state already playing. A trigger
//   stays set until a transition that tests it fires (or ResetTrigger).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace eng {

enum class AnimProperty { Position, Rotation, Scale };
enum class AnimParamKind { Bool, Float, Int, Trigger };
enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

}  // namespace eng

ENG_ENUM(eng::AnimProperty, {eng::AnimProperty::Position, "position"}, {eng::AnimProperty::Rotation, "rotation"},
         {eng::AnimProperty::Scale, "scale"});
ENG_ENUM(eng::AnimParamKind, {eng::AnimParamKind::Bool, "Bool"}, {eng::AnimParamKind::Float, "Float"},
         {eng::AnimParamKind::Int, "Int"}, {eng::AnimParamKind::Trigger, "Trigger"});
ENG_ENUM(eng::AnimConditionMode, {eng::AnimConditionMode::If, "If"}, {eng::AnimConditionMode::IfNot, "IfNot"},
         {eng::AnimConditionMode::Greater, "Greater"}, {eng::AnimConditionMode::Less, "Less"},
         {eng::AnimConditionMode::Equals, "Equals"}, {eng::AnimConditionMode::NotEqual, "NotEqual"});

namespace eng {

class AnimationClip : public Record {
 public:
  struct Track {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::vector<glm::vec4> keys;  // (time, x, y, z), sorted by time
    static void Reflect(TypeBuilder<Track>& t);
    glm::vec3 Sample(float time) const;
  };
  static void Reflect(TypeBuilder<AnimationClip>& t);
  void OnValidate() override;  // sorts keys

  float length = 1;
  bool loop = true;
  std::vector<Track> tracks;
};

class AnimatorController : public Record {
 public:
  struct Parameter {
    std::string name;
    AnimParamKind kind = AnimParamKind::Bool;
    float defaultValue = 0;
    static void Reflect(TypeBuilder<Parameter>& t);
  };
  struct State {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    static void Reflect(TypeBuilder<State>& t);
  };
  struct Condition {
    std::string parameter;
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0;
    static void Reflect(TypeBuilder<Condition>& t);
  };
  struct Transition {
    std::string from = "Any";
    std::string to;
    float duration = 0.1f;
    float exitTime = -1;
    std::vector<Condition> conditions;
    static void Reflect(TypeBuilder<Transition>& t);
  };
  static void Reflect(TypeBuilder<AnimatorController>& t);

  int FindState(const std::string& name) const;

  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
};

class Animator : public Component {
 public:
  static void Reflect(TypeBuilder<Animator>& t);

  void SetBool(const std::string& name, bool v);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int v);
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // Plays a state at once. Playing the state that is already playing continues it.
  void Play(const std::string& state);
  bool HasState(const std::string& state) const;
  const std::string& currentStateName() const;
  float normalizedTime() const;  // of the current state
  bool inTransition() const { return fromState_ >= 0; }

  void OnCreate() override;
  void OnFrame() override;
  // Advances by dt and applies the pose (also usable by tests and tools).
  void Advance(float dt);

  std::shared_ptr<AnimatorController> controller;
  float speed = 1;

 private:
  struct ParamValue {
    AnimParamKind kind;
    float value;
  };
  ParamValue* Param(const std::string& name, AnimParamKind kind, bool warn);
  const ParamValue* Param(const std::string& name) const;
  bool ConditionsHold(const AnimatorController::Transition& t) const;
  void StartTransition(int to, float duration, const AnimatorController::Transition* consumed);
  void Apply();
  Transform* Target(const std::string& path);
  void InitParameters();

  std::map<std::string, ParamValue, std::less<>> params_;
  std::map<std::string, Ref<Object>, std::less<>> targets_;
  int state_ = -1;
  float stateTime_ = 0;
  int fromState_ = -1;  // the state faded out during a transition
  float fromTime_ = 0;
  float blend_ = 1;  // 0..1 weight of the current state during a transition
  float blendDuration_ = 0;
  std::string currentName_;
};

}  // namespace eng
