#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/loader.h"

namespace eng {

// Builds every asset without running any hook (no creation, enable or first-frame hooks), so
// validation has no side effects; validation hooks of components and records do run.
std::vector<std::string> ValidateAssets(const std::string& assetRoot) {
  std::vector<std::string> errors;
  EngineConfig cfg;
  cfg.assetRoot = assetRoot;
  cfg.dataDir = (std::filesystem::temp_directory_path() / "traproad-validate").string();
  cfg.seed = 1;
  Engine engine(cfg);
  for (const std::string& path : engine.assets().List(".json")) {
    std::string full = engine.assets().Resolve(path);
    std::string err;
    auto doc = LoadJsonFile(full, &err);
    if (!doc) {
      errors.push_back(err);
      continue;
    }
    const auto& root = doc->root;
    if (!root.is_object()) {
      errors.push_back(path + ": expected a JSON object at the top");
      continue;
    }
    if (root.contains("objects")) {
      std::vector<std::string> errs;
      LoadSceneAsset(engine, path, -1, &errs, BuildOptions{false});
      errors.insert(errors.end(), errs.begin(), errs.end());
    } else if (root.contains("type")) {
      std::vector<std::string> errs;
      LoadRecordFile(engine.assets(), path, errs);
      errors.insert(errors.end(), errs.begin(), errs.end());
    } else if (root.contains("scenes") && path == "build.json") {
      for (auto& s : root["scenes"])
        if (!s.is_string() || !engine.assets().Exists(s.get<std::string>()))
          errors.push_back(path + ": build scene " + s.dump() + " does not exist");
    } else {
      std::vector<std::string> errs;
      auto t = engine.assets().Load<Template>(path, &errs);
      if (t) {
        engine.CreateScene("Validate");
        Instantiate(engine, *t, {}, {}, nullptr, &errs, BuildOptions{false});
      }
      errors.insert(errors.end(), errs.begin(), errs.end());
    }
  }
  return errors;
}

}  // namespace eng
