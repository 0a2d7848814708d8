#pragma once
// The --inspect dump: every loaded scene as JSON, objects with their world pose and every
// component with all of its registered fields (run-time state included).
#include <nlohmann/json.hpp>
#include <ostream>

namespace eng {
class Engine;
class Object;
struct TypeInfo;
nlohmann::json InspectObject(const Object& o);
nlohmann::json InspectScenes(const Engine& engine);
// What a designer needs to write a type in a file (--list TYPE): one line per field (name, kind,
// default; run-time state and properties marked), per bindable method (name, argument) and per
// editor command.
void DescribeType(const TypeInfo& type, std::ostream& out);
}  // namespace eng
