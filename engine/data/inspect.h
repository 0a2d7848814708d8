#pragma once
// The --inspect dump: every loaded scene as JSON, objects with their world pose and every
// component with all of its registered fields (run-time state included).
#include <nlohmann/json.hpp>

namespace eng {
class Engine;
class Object;
nlohmann::json InspectObject(const Object& o);
nlohmann::json InspectScenes(const Engine& engine);
}  // namespace eng
