/*
 * Writes a designer-given value into a member of a component, both found by name through the type
 * registry, and can put the old value back. CachePropertyInfo keeps a reference to the component,
 * the member's name and whether it is a property, but not the registry entry; Member looks that
 * entry up again for every read and write. Firing and reset share one path: StopTween, then
 * Animate for the kinds that can be blended or SetValue for the others, with CanTake deciding
 * whether the member may be written. A tween runs on working_, which is shared by successive
 * tweens, so the old one has to be stopped before the next one starts.
 */
#include "TriggerSystem/Actions/PropertyAction.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/format.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

namespace {

// The registry's type name that a member must have to take values of `type`.
const char* MemberTypeName(PropertyType type) {
  switch (type) {
    case PropertyType::Float: return "float";
    case PropertyType::Int: return "int";
    case PropertyType::Bool: return "bool";
    case PropertyType::Color: return "color";
    case PropertyType::Vector3: return "vector3";
    case PropertyType::String: return "string";
  }
  return "";
}

// The registry's type name of the member a value fits exactly (empty for other kinds).
const char* ValueTypeName(const eng::Value& v) {
  // The test is for the alternative held, with no conversion: an int 3 gives "int" and so does not
  // fit a "float" member, although C++ itself would convert it.
  if (std::holds_alternative<float>(v)) return "float";
  if (std::holds_alternative<int>(v)) return "int";
  if (std::holds_alternative<bool>(v)) return "bool";
  if (std::holds_alternative<eng::Color>(v)) return "color";
  if (std::holds_alternative<glm::vec3>(v)) return "vector3";
  if (std::holds_alternative<std::string>(v)) return "string";
  return "";
}

// Public members: properties, and designer fields (run-time state is private).
const eng::FieldInfo* FindPublic(const eng::TypeInfo& type, const std::string& name, bool property) {
  for (const eng::FieldInfo& f : type.fields) {
    if (f.name != name) continue;
    // A name match of the wrong kind does not end the search, so a property and a field that share
    // a name can both be reached, depending on the flag.
    if (property ? f.property : (!f.property && f.serialized)) return &f;
  }
  return nullptr;
}

}  // namespace

void PropertyAction::Reflect(eng::TypeBuilder<PropertyAction>& t) {
  t.Base<TriggerableBase>();
  t.Field("targetObject", &PropertyAction::targetObject);
  t.Field("componentName", &PropertyAction::componentName);
  t.Field("propertyName", &PropertyAction::propertyName);
  t.Field("propertyType", &PropertyAction::propertyType);
  t.Field("floatValue", &PropertyAction::floatValue);
  t.Field("intValue", &PropertyAction::intValue);
  t.Field("boolValue", &PropertyAction::boolValue);
  t.Field("colorValue", &PropertyAction::colorValue);
  t.Field("vector3Value", &PropertyAction::vector3Value);
  t.Field("stringValue", &PropertyAction::stringValue);
  t.Field("animate", &PropertyAction::animate);
  t.Field("duration", &PropertyAction::duration);
  t.Field("easeType", &PropertyAction::easeType);
  t.Field("canReset", &PropertyAction::canReset);
  t.State("targetComponent", &PropertyAction::targetComponent_);
  t.Getter("member", [](const PropertyAction& a) { return a.memberName_; });
  t.Getter("originalValue", [](const PropertyAction& a) { return eng::ValueToText(a.originalValue_); });
}

void PropertyAction::OnFirstFrame() {
  CachePropertyInfo();
  TriggerableBase::OnFirstFrame();
}

// Clears the earlier result first, so each early return below leaves the action with no member,
// and CanTake then refuses every write. originalValue_ is not cleared: a lookup that finds nothing
// keeps the value recorded before.
void PropertyAction::CachePropertyInfo() {
  if (!targetObject) targetObject = &object();
  targetComponent_.reset();
  memberName_.clear();
  memberIsProperty_ = false;
  eng::Object* o = targetObject.get();
  if (!o) return;
  std::vector<eng::Component*> components;
  o->GetComponents(components);
  // The type name must match exactly, so a component of a derived type is not taken. With several
  // components of the named type, the first in the object's order wins.
  for (eng::Component* c : components)
    if (c->type() && c->typeName() == componentName) {
      targetComponent_ = c;
      break;
    }
  eng::Component* c = targetComponent_.get();
  if (!c) return;
  const eng::FieldInfo* f = FindPublic(*c->type(), propertyName, /*property=*/true);
  if (!f) f = FindPublic(*c->type(), propertyName, /*property=*/false);
  if (!f) return;
  // The member is kept even when one of the warnings below applies. Its value is still recorded,
  // and the refusal happens later, in CanTake.
  memberName_ = propertyName;
  memberIsProperty_ = f->property;
  if (f->readOnly)
    eng::Log::Warning(eng::Format("PropertyAction on \"{0}\": {1}.{2} is read-only and cannot be written",
                                  object().name(), componentName, propertyName));
  else if (f->typeName != MemberTypeName(propertyType))
    eng::Log::Warning(eng::Format("PropertyAction on \"{0}\": {1}.{2} holds {3}, not {4}, and cannot be written",
                                  object().name(), componentName, propertyName, f->typeName,
                                  MemberTypeName(propertyType)));
  SaveOriginalValue();
}

const eng::FieldInfo* PropertyAction::Member() const {
  eng::Component* c = targetComponent_.get();
  // The component reference is tested on each call, because the component may go away between two
  // steps of a tween.
  if (!c || memberName_.empty() || !c->type()) return nullptr;
  return FindPublic(*c->type(), memberName_, memberIsProperty_);
}

void PropertyAction::SaveOriginalValue() {
  if (Member()) originalValue_ = GetCurrentValue();
}

eng::Value PropertyAction::GetCurrentValue() const {
  const eng::FieldInfo* f = Member();
  if (!f || !f->get) return {};
  return f->get(targetComponent_.get());
}

bool PropertyAction::CanTake(const eng::Value& value) const {
  const eng::FieldInfo* f = Member();
  // The type name is compared as well as the setter, so a setter is called only with a value
  // holding the alternative its member's type names.
  return f && !f->readOnly && f->set && f->typeName == ValueTypeName(value);
}

void PropertyAction::SetValue(const eng::Value& value) {
  if (!CanTake(value)) return;
  // Member cannot be null here, since CanTake has just found the same entry.
  Member()->set(targetComponent_.get(), value);
}

void PropertyAction::StopTween() {
  // Killed without completing, so the member stays at its in-between value, and a tween started
  // next begins from there instead of jumping to the old target.
  activeTween.Kill(false);
  activeTween.reset();
}

// Works for the kinds that have values in between. With the member at 2, a target of 10 and a
// duration of 1, working_ starts at 2 and is carried to 10 over one second, each step being copied
// to the member. With animate clear or a duration of 0 or below, 10 is written at once.
template <class V>
void PropertyAction::Animate(V target) {
  if (!CanTake(target)) return;
  if (!(animate && duration > 0)) {
    SetValue(target);
    return;
  }
  const eng::Value current = GetCurrentValue();
  // An entry without a getter yields monostate, which leaves no start value, so no tween is made.
  const V* from = std::get_if<V>(&current);
  if (!from) return;  // a member of another type cannot take the value
  // Must be set before the tween is made, because the tween's getter reads working_ and not the
  // member. From then on working_ holds a V, as the setter below stores nothing else.
  working_ = *from;
  // Bound to this action; each step writes through the member's entry, looked up afresh, so a
  // component that has gone away is not written.
  activeTween = eng::Tweens()
                    .To(
                        *this,
                        [](PropertyAction& a) {
                          const V* w = std::get_if<V>(&a.working_);
                          return w ? *w : V{};
                        },
                        [](PropertyAction& a, V v) {
                          a.working_ = v;
                          a.SetValue(v);
                        },
                        target, duration)
                    .SetEase(easeType);
}

void PropertyAction::PerformTriggerAction(TriggerEventData&) {
  // A new lookup happens only while there is no component. If the component was found but the
  // member was not, later firings do not search again.
  if (!targetComponent_) {
    CachePropertyInfo();
    if (!targetComponent_) return;
  }
  // Needed before the immediate writes too: a tween still running would overwrite the new value at
  // its next step.
  StopTween();
  switch (propertyType) {
    case PropertyType::Float: Animate(floatValue); return;
    case PropertyType::Int: Animate(intValue); return;
    case PropertyType::Bool: SetValue(boolValue); return;
    case PropertyType::Color: Animate(colorValue); return;
    case PropertyType::Vector3: Animate(vector3Value); return;
    case PropertyType::String: SetValue(stringValue); return;
  }
}

void PropertyAction::PerformResetAction() {
  // Leaves before StopTween, so a reset that is not allowed, or has no recorded value, lets a
  // running tween go on to its target.
  if (!canReset || std::holds_alternative<std::monostate>(originalValue_)) return;
  StopTween();
  WriteOriginal();
}

void PropertyAction::WriteOriginal() {
  const eng::Value& o = originalValue_;
  switch (propertyType) {
    case PropertyType::Float:
      // The recorded value has the member's own type, which may differ from propertyType. In that
      // case get_if gives null and nothing is written.
      if (auto* v = std::get_if<float>(&o)) Animate(*v);
      return;
    case PropertyType::Int:
      if (auto* v = std::get_if<int>(&o)) Animate(*v);
      return;
    case PropertyType::Color:
      if (auto* v = std::get_if<eng::Color>(&o)) Animate(*v);
      return;
    case PropertyType::Vector3:
      if (auto* v = std::get_if<glm::vec3>(&o)) Animate(*v);
      return;
    case PropertyType::Bool:
    case PropertyType::String:
      SetValue(o);
      return;
  }
}

}  // namespace TriggerSystem
