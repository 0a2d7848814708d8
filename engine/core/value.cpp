/*
 * Turns a Value into text for people: a name for its kind, taken from a table by the variant's
 * index, or its contents, through a visitor with one overload per alternative. A new alternative
 * in Value needs an entry in both.
 */
#include "engine/core/value.h"

#include <fmt/format.h>

#include "engine/core/component.h"

namespace eng {

const char* ValueKindName(const Value& v) {
  // In the order of Value's alternatives, since index() picks the entry: a float is alternative 3
  // and gives "float".
  static const char* names[] = {"none",    "bool",     "int",   "float",  "string",    "vector2", "vector3",
                                "vector4", "rotation", "color", "object", "component", "record"};
  return names[v.index()];
}

std::string ValueToText(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "none"; }
    // bool needs its own overload: without it a bool would convert to int and print as 1 or 0.
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return fmt::format("{}", f); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(glm::vec2 a) const { return fmt::format("({}, {})", a.x, a.y); }
    std::string operator()(glm::vec3 a) const { return fmt::format("({}, {}, {})", a.x, a.y, a.z); }
    std::string operator()(glm::vec4 a) const {
      return fmt::format("({}, {}, {}, {})", a.x, a.y, a.z, a.w);
    }
    std::string operator()(glm::quat q) const {
      return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w);
    }
    std::string operator()(Color c) const {
      return fmt::format("RGBA({}, {}, {}, {})", c.r, c.g, c.b, c.a);
    }
    std::string operator()(const Ref<Object>& r) const { return r ? r->name() : "none"; }
    std::string operator()(const Ref<Component>& r) const { return r ? "component" : "none"; }
    std::string operator()(const RecordRef& r) const { return r.ptr ? "record" : "none"; }
  };
  return std::visit(V{}, v);
}

}  // namespace eng
