/*
 * Searches parsed JSON depth first, testing an object before its children and one scene after
 * another. The finders return pointers into the caller's document, or null when nothing matches,
 * so that document must outlive the result. The path map holds copies instead and stands alone.
 */
#include "inspect.h"

#include <fstream>

namespace testing_support {

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream f(path);
  // A file that cannot be opened reads as empty input, so it throws a parse error just as
  // malformed JSON does.
  return nlohmann::json::parse(f);
}

const nlohmann::json* FindObject(const nlohmann::json& objects, const std::string& name) {
  for (auto& o : objects) {
    if (o["name"] == name) return &o;
    // On const JSON, operator[] cannot add a missing key, so each object visited needs "children",
    // even if empty.
    if (auto* f = FindObject(o["children"], name)) return f;
  }
  return nullptr;
}

const nlohmann::json* FindObjectInDump(const nlohmann::json& dump, const std::string& name) {
  for (auto& s : dump["scenes"])
    if (auto* o = FindObject(s["objects"], name)) return o;
  return nullptr;
}

const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type) {
  for (auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

namespace {
const nlohmann::json* FindComponentIn(const nlohmann::json& objects, const std::string& type) {
  for (auto& o : objects) {
    if (auto* c = ComponentOf(o, type)) return c;
    if (auto* f = FindComponentIn(o["children"], type)) return f;
  }
  return nullptr;
}
}  // namespace

const nlohmann::json* FindComponent(const nlohmann::json& dump, const std::string& type) {
  for (auto& s : dump["scenes"])
    if (auto* c = FindComponentIn(s["objects"], type)) return c;
  return nullptr;
}

void AddObjectsByPath(const nlohmann::json& objects, std::map<std::string, nlohmann::json>& byPath) {
  for (auto& o : objects) {
    // The copy includes the object's whole subtree, so a nested object appears both inside its
    // parent's entry and under its own path.
    byPath[o["path"].get<std::string>()] = o;
    AddObjectsByPath(o["children"], byPath);
  }
}

std::map<std::string, nlohmann::json> ObjectsByPath(const nlohmann::json& objects) {
  std::map<std::string, nlohmann::json> byPath;
  AddObjectsByPath(objects, byPath);
  return byPath;
}

}  // namespace testing_support
