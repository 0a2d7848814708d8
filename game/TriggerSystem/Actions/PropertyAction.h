#pragma once
// The action that drives a public member of any component from a trigger, without code: when
// fired it writes a designer-given value into a named member of a component found by type name,
// at once or as a tween; a reset writes back the value the member had when it was looked up.
//
// Lookup (on the first frame, and at a firing while no component has been found):
//   1. Without a targetObject, the action's own object.
//   2. The component of targetObject (that object only) whose registered type name is
//      componentName; none: stop (the next firing looks again).
//   3. The member named propertyName (exact case) among the public members of that type: a
//      property (a registered Getter or Property) first, a designer field only when there is no
//      such property. Run-time state, and anything not registered, is private and not found.
//   4. When a member is found, originalValue takes its current value (so on a copy spawned and
//      fired at once, the first frame's lookup records the value that firing wrote).
// A member whose type is not exactly propertyType's (float, int, bool, color, vector3, string),
// or a property without a setter, is found but cannot take the value: the lookup logs a warning
// naming the component and the member, and every write to it does nothing.
//
// Firing cuts the running tween short where it stands, then writes the value of propertyType:
// Float, Int, Color and Vector3 tween from the member's current value over `duration` with
// easeType (Int in whole-number steps) when animate is set and duration is above 0, else they
// are written at once; Bool and String are always written at once. Each step of a tween writes
// the member; a tween stops when the action or the component goes away.
//
// Reset: with canReset and a recorded original value, the same set-or-tween back to
// originalValue (Bool and String at once). With canReset clear the member keeps its last value.
#include <string>

#include <glm/glm.hpp>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/math_traits.h"
#include "engine/core/value.h"
#include "engine/math/ease.h"

namespace TriggerSystem {

// The kind of value written, and the exact type the member must have.
enum class PropertyType { Float = 0, Int = 1, Bool = 2, Color = 3, Vector3 = 4, String = 5 };

class PropertyAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<PropertyAction>& t);

  // The component found, none until found.
  eng::Component* targetComponent() const { return targetComponent_.get(); }
  // Whether a member of that name was found, and whether it is a property.
  bool hasMember() const { return !memberName_.empty(); }
  bool memberIsProperty() const { return memberIsProperty_; }
  // The member's value when it was looked up (monostate until recorded).
  const eng::Value& originalValue() const { return originalValue_; }

  // ---- designer settings ----
  // Target
  eng::Ref<eng::Object> targetObject;  // empty: this component's own object
  std::string componentName;
  std::string propertyName;
  // Property Type
  PropertyType propertyType = PropertyType::Float;
  // Values
  float floatValue = 0;
  int intValue = 0;
  bool boolValue = false;
  eng::Color colorValue{1, 1, 1, 1};
  glm::vec3 vector3Value{0};
  std::string stringValue;
  // Animation
  bool animate = true;
  float duration = 1;
  eng::Ease easeType = eng::Ease::OutQuad;
  // Reset
  bool canReset = true;

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  void CachePropertyInfo();
  void SaveOriginalValue();
  // The found member's value on the component, else monostate.
  eng::Value GetCurrentValue() const;
  // Whether the found member can be written with `value` (exactly its type, not read-only).
  bool CanTake(const eng::Value& value) const;
  // Writes to the found member when `value` is exactly of the member's type; else nothing.
  void SetValue(const eng::Value& value);
  // The found member's reflection entry, looked up afresh (null when gone).
  const eng::FieldInfo* Member() const;
  // Set at once, or tween the working copy from the current value to `target`.
  template <class V>
  void Animate(V target);
  void WriteOriginal();
  void StopTween();

  eng::Ref<eng::Component> targetComponent_;
  std::string memberName_;  // empty: no member found
  bool memberIsProperty_ = false;
  eng::Value originalValue_;
  eng::Value working_;  // the tweened copy
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::PropertyType, {TriggerSystem::PropertyType::Float, "Float"},
         {TriggerSystem::PropertyType::Int, "Int"}, {TriggerSystem::PropertyType::Bool, "Bool"},
         {TriggerSystem::PropertyType::Color, "Color"}, {TriggerSystem::PropertyType::Vector3, "Vector3"},
         {TriggerSystem::PropertyType::String, "String"});
