#include "engine/data/validate.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/data/loader.h"

namespace eng {

namespace {

std::vector<std::pair<std::string, AssetCheckFn>>& Checks() {
  static std::vector<std::pair<std::string, AssetCheckFn>> checks;
  return checks;
}

// The file an error line names: the text before its first ':'.
std::string FileOf(const std::string& error) { return error.substr(0, error.find(':')); }

// Collects error lines, each once, with the files whose checking ran into it when they are not
// the file the line names (the files that use a broken template or record).
class Findings {
 public:
  void Add(const std::string& checked, const std::string& fullPath, const std::string& error) {
    auto [it, fresh] = index_.emplace(error, found_.size());
    if (fresh) found_.push_back({error, {}});
    std::vector<std::string>& users = found_[it->second].users;
    const std::string file = FileOf(error);
    if (file != checked && file != fullPath && std::find(users.begin(), users.end(), checked) == users.end())
      users.push_back(checked);
  }
  void AddAll(const std::string& checked, const std::string& fullPath, const std::vector<std::string>& errors) {
    for (const std::string& e : errors) Add(checked, fullPath, e);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const Found& f : found_) {
      std::string line = f.error;
      for (size_t i = 0; i < f.users.size(); ++i) line += (i == 0 ? " (used by " : ", ") + f.users[i];
      if (!f.users.empty()) line += ")";
      out.push_back(std::move(line));
    }
    return out;
  }

 private:
  struct Found {
    std::string error;
    std::vector<std::string> users;
  };
  std::vector<Found> found_;
  std::map<std::string, size_t> index_;
};

std::vector<Object*> RootsOf(const Scene& scene) {
  std::vector<Object*> roots;
  for (const auto& r : scene.roots()) roots.push_back(r.get());
  return roots;
}

}  // namespace

std::string ErrorAt(const JsonDoc& doc, const std::string& pointer, const std::string& message) {
  JsonPos p = doc.PosOf(pointer);
  return doc.file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + message + " (at " +
         (pointer.empty() ? "/" : pointer) + ")";
}

void AddAssetCheck(const std::string& name, AssetCheckFn check) {
  for (auto& [n, fn] : Checks())
    if (n == name) {
      fn = std::move(check);
      return;
    }
  Checks().emplace_back(name, std::move(check));
}

AssetCheck::AssetCheck(Engine& engine) : engine_(engine), paths_(engine.assets().List(".json")) {}

const JsonDoc* AssetCheck::Doc(const std::string& path) {
  auto [it, fresh] = docs_.try_emplace(path);
  if (fresh) {
    const std::string full = engine_.assets().Resolve(path);
    std::string err;
    if (auto doc = full.empty() ? std::nullopt : LoadJsonFile(full, &err)) {
      doc->file = path;
      it->second = std::make_unique<JsonDoc>(std::move(*doc));
    }
  }
  return it->second.get();
}

void AssetCheck::Error(const JsonDoc& doc, const std::string& pointer, const std::string& message) {
  errors_.push_back(ErrorAt(doc, pointer, message));
}

void AssetCheck::Warning(std::string line) {
  if (std::find(warnings_.begin(), warnings_.end(), line) == warnings_.end()) warnings_.push_back(std::move(line));
}

// Builds every asset without running any hook (no creation, enable or first-frame hooks), so
// validation has no side effects; validation hooks of components and records do run. A missing
// folder, a file in its place and a build list without scenes are errors too. Then the checks
// added with AddAssetCheck run, in the order they were added.
std::vector<std::string> ValidateAssets(const std::string& assetRoot, std::vector<std::string>* warnings) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(assetRoot, ec)) return {assetRoot + ": no such assets folder"};
  if (!fs::is_directory(assetRoot, ec)) return {assetRoot + ": not a folder"};

  Findings findings;
  EngineConfig cfg;
  cfg.assetRoot = assetRoot;
  cfg.dataDir = (std::filesystem::temp_directory_path() / "traproad-validate").string();
  cfg.seed = 1;
  Engine engine(cfg);
  AssetCheck check(engine);
  for (const std::string& path : engine.assets().List(".json")) {
    std::string full = engine.assets().Resolve(path);
    std::string err;
    auto doc = LoadJsonFile(full, &err);
    if (!doc) {
      findings.Add(path, full, err);
      continue;
    }
    const auto& root = doc->root;
    if (!root.is_object()) {
      findings.Add(path, full, path + ": expected a JSON object at the top");
      continue;
    }
    std::vector<std::string> errs;
    if (path == "build.json") {
      auto scenes = root.find("scenes");
      if (scenes == root.end() || !scenes->is_array()) {
        errs.push_back(path + ": expected a list \"scenes\"");
      } else if (scenes->empty()) {
        errs.push_back(path + ": the list \"scenes\" is empty, so the game has no scene to start");
      } else {
        for (auto& s : *scenes)
          if (!s.is_string() || !engine.assets().Exists(s.get<std::string>()))
            errs.push_back(path + ": build scene " + s.dump() + " does not exist");
      }
    } else if (root.contains("objects")) {
      if (Scene* scene = LoadSceneAsset(engine, path, -1, &errs, BuildOptions{false}))
        check.AddBuilt(path, RootsOf(*scene));
    } else if (root.contains("type")) {
      LoadRecordFile(engine.assets(), path, errs);
    } else {
      auto t = engine.assets().Load<Template>(path, &errs);
      if (t) {
        engine.CreateScene("Validate");
        if (Object* built = Instantiate(engine, *t, {}, {}, nullptr, &errs, BuildOptions{false}))
          check.AddBuilt(path, {built});
      }
    }
    findings.AddAll(path, full, errs);
  }
  // The checks across files, once every file has had its own.
  for (auto& [name, fn] : Checks()) fn(check);
  if (warnings) *warnings = check.warnings();
  for (const std::string& e : check.errors()) findings.Add(FileOf(e), "", e);
  return findings.Lines();
}

}  // namespace eng
