#pragma once
// Checks that --validate runs after every asset file has been loaded on its own: rules about
// content that spans files (a scene's list of records, the templates those records name) and about
// how built components are wired together (a game's wiring loops), which only the game knows, so
// the game adds them (AddAssetCheck) for its own types.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/json.h"

namespace eng {

class Engine;
class Object;

// What a check sees: the asset folder's JSON files, each parsed once, what was built from each
// scene and template (built without running any hook), and the engine the validation builds with
// (its registry and assets). A check reports errors and warnings; it changes nothing.
class AssetCheck {
 public:
  explicit AssetCheck(Engine& engine);
  Engine& engine() { return engine_; }
  // Every JSON file under the asset folder, asset paths in path order.
  const std::vector<std::string>& paths() const { return paths_; }
  // The file at an asset path, parsed; null when it does not exist or does not parse (the
  // validation reports that on its own). Positions name the asset path.
  const JsonDoc* Doc(const std::string& path);
  // Reports "file:line:col: message (at /pointer)" for the value at `pointer` of `doc`.
  void Error(const JsonDoc& doc, const std::string& pointer, const std::string& message);
  // A warning line: printed by --validate, it does not fail the validation. Each line once.
  void Warning(std::string line);
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

  // The roots of what was built from one scene or template file.
  struct Built {
    std::string file;
    std::vector<Object*> roots;
  };
  // Every scene and template that built, in path order; the objects live until the validation ends.
  const std::vector<Built>& built() const { return built_; }
  void AddBuilt(std::string file, std::vector<Object*> roots) { built_.push_back({std::move(file), std::move(roots)}); }

 private:
  Engine& engine_;
  std::vector<std::string> paths_;
  std::map<std::string, std::unique_ptr<JsonDoc>> docs_;  // null: tried, not readable
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
  std::vector<Built> built_;
};

using AssetCheckFn = std::function<void(AssetCheck&)>;

// Adds a check to every later validation; a check added again under the same name replaces the
// earlier one (type registration may run more than once in a process).
void AddAssetCheck(const std::string& name, AssetCheckFn check);

// "file:line:col: message (at /pointer)", the form of every data error that has a position.
std::string ErrorAt(const JsonDoc& doc, const std::string& pointer, const std::string& message);

}  // namespace eng
