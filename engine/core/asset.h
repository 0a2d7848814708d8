#pragma once
// Assets: data loaded from files under the asset folder and shared by everything that names
// them (records, templates, sound clips, fonts...). Cached by path for the engine's lifetime.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct TypeInfo;
class AssetDB;

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& assetPath() const { return assetPath_; }

 private:
  friend class AssetDB;
  std::string assetPath_;
};

// A designer data record ("create-menu" asset): a registered type whose fields are loaded from
// a JSON file {"type": "<TypeName>", "<field>": ...}.
class Record : public Asset {
 public:
  const TypeInfo* type() const { return type_; }
  const std::string& name() const { return name_; }  // file name without folder and extension
  virtual void OnValidate() {}
  // Set by the record loader (and by code that makes records at run time).
  void SetIdentity(const TypeInfo* type, std::string name) {
    type_ = type;
    name_ = std::move(name);
  }
  // Any registered record type, by the file's "type" (see engine/data/loader.h).
  static std::shared_ptr<Record> LoadAsset(AssetDB& db, const std::string& path,
                                           std::vector<std::string>& errors);

 private:
  const TypeInfo* type_ = nullptr;
  std::string name_;
};

class AssetDB {
 public:
  explicit AssetDB(std::string root);
  const std::string& root() const { return root_; }
  // Full file path of an asset path ("levels/a.json" -> "<root>/levels/a.json"). Asset paths
  // are relative, use '/', and may not climb out of the root; such a path gives "".
  std::string Resolve(const std::string& assetPath) const;
  bool Exists(const std::string& assetPath) const;

  // Loads (or returns the cached) asset of kind A through A::LoadAsset(AssetDB&, path, errors).
  // Errors name the file; on failure the result is null and the errors are also logged.
  template <class A>
  std::shared_ptr<A> Load(const std::string& assetPath, std::vector<std::string>* errors = nullptr);

  // Every asset path under the root with the given extension, sorted.
  std::vector<std::string> List(const std::string& extension) const;
  void Clear() { cache_.clear(); }
  // Drops what is kept of one asset (loaded or failed), so its next load reads the file again.
  void Forget(const std::string& assetPath) {
    cache_.erase(assetPath);
    failed_.erase(assetPath);
  }

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<Asset>> cache_;
  std::map<std::string, std::vector<std::string>> failed_;
  void Report(const std::vector<std::string>& errs, std::vector<std::string>* out);
};

template <class A>
std::shared_ptr<A> AssetDB::Load(const std::string& assetPath, std::vector<std::string>* errors) {
  if (auto it = cache_.find(assetPath); it != cache_.end()) {
    auto typed = std::dynamic_pointer_cast<A>(it->second);
    if (!typed && errors) errors->push_back(assetPath + ": asset is not of the expected kind");
    return typed;
  }
  if (auto it = failed_.find(assetPath); it != failed_.end()) {
    if (errors) errors->insert(errors->end(), it->second.begin(), it->second.end());
    return nullptr;
  }
  std::vector<std::string> errs;
  auto loaded = A::LoadAsset(*this, assetPath, errs);
  std::shared_ptr<A> a = std::dynamic_pointer_cast<A>(loaded);
  if (loaded && !a) errs.push_back(assetPath + ": asset is not of the expected kind");
  if (!a) {
    if (errs.empty()) errs.push_back(assetPath + ": could not be loaded");
    failed_[assetPath] = errs;
    Report(errs, errors);
    return nullptr;
  }
  if (!errs.empty()) Report(errs, errors);
  static_cast<Asset&>(*a).assetPath_ = assetPath;
  cache_[assetPath] = a;
  return a;
}

}  // namespace eng
