#pragma once
// Reading the program's --inspect dump in tests.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

nlohmann::json ReadJson(const std::string& path);
// The first object named `name` in `objects` or below them, depth first.
const nlohmann::json* FindObject(const nlohmann::json& objects, const std::string& name);
// The first object named `name` in any scene of a dump.
const nlohmann::json* FindObjectInDump(const nlohmann::json& dump, const std::string& name);
// The first component of type `type` in any scene of a dump.
const nlohmann::json* FindComponent(const nlohmann::json& dump, const std::string& type);
// The component of type `type` on `object`, or null.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type);
// Every object in `objects` and below them, by its "path"; an object whose path is already in
// `byPath` replaces the one there.
void AddObjectsByPath(const nlohmann::json& objects, std::map<std::string, nlohmann::json>& byPath);
std::map<std::string, nlohmann::json> ObjectsByPath(const nlohmann::json& objects);

}  // namespace testing_support
