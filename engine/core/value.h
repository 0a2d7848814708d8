#pragma once
// Untyped values: what reflection reads and writes by name, and what designer event lists
// pass as an argument.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <typeindex>
#include <variant>

#include "engine/core/handle.h"

namespace eng {

class Object;
class Component;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  glm::vec4 vec() const { return {r, g, b, a}; }
  static Color From(glm::vec4 v) { return {v.x, v.y, v.z, v.w}; }
};

// A record an event list is raised with (a trigger's firing record, a list of rewards), lent to
// the wired calls for the length of the raise and never kept.
struct RecordRef {
  std::type_index type = typeid(void);
  void* ptr = nullptr;
  bool readOnly = false;  // raised as const: only methods taking it by const reference or value
  bool operator==(const RecordRef&) const = default;
  template <class R>
  static RecordRef Of(R& r) {
    return {typeid(R), &r, false};
  }
  template <class R>
  static RecordRef Of(const R& r) {
    return {typeid(R), const_cast<R*>(&r), true};
  }
};

using Value = std::variant<std::monostate, bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4,
                           glm::quat, Color, Ref<Object>, Ref<Component>, RecordRef>;

// A short name of the value's kind ("float", "vector3", ...), for messages.
const char* ValueKindName(const Value& v);
// Text of a value for logs and the inspector.
std::string ValueToText(const Value& v);

}  // namespace eng
