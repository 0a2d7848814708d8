#pragma once
// A reference from one record to another record that is resolved when it is first used, not
// while the record holding it loads. Records may then refer to each other in a circle (gold
// converts into gems and gems back into gold) without the loader recursing forever, and the
// links hold no ownership, so such circles leak nothing.
//
// JSON: an asset path or null, like any asset field. Reading checks that the file exists and
// that its "type" is the expected record type (or one derived from it); a missing or mistyped
// target is an error naming the file and the field, and the link stays empty.
//
// get() loads the target through the running engine's asset database (which caches it for the
// engine's lifetime), so every link to one file yields the same record. A link made in code from
// a record just holds it weakly.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_traits.h"
#include "engine/core/registry.h"

namespace CurrencySystem {

template <class A>
class AssetLink {
 public:
  AssetLink() = default;
  AssetLink(std::nullptr_t) {}
  AssetLink(const std::shared_ptr<A>& target) : cached_(target) {
    if (target) path_ = static_cast<const eng::Asset&>(*target).assetPath();
  }
  explicit AssetLink(std::string assetPath) : path_(std::move(assetPath)) {}

  // The target, or null when the link is empty or its target cannot be loaded (the asset
  // database reports that once).
  std::shared_ptr<A> get() const {
    if (auto live = cached_.lock()) return live;
    if (path_.empty()) return nullptr;
    eng::Engine* engine = eng::Engine::TryGet();
    if (!engine) return nullptr;
    std::shared_ptr<A> loaded = engine->assets().template Load<A>(path_);
    cached_ = loaded;
    return loaded;
  }
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty() && cached_.expired(); }

 private:
  std::string path_;
  mutable std::weak_ptr<A> cached_;
};

namespace detail {
// Empty when `path` names an existing JSON file whose "type" is `typeName` or a type derived
// from it; otherwise the reason.
std::string CheckLinkTarget(eng::AssetDB& db, const std::string& path, const eng::TypeInfo* expected);
}  // namespace detail

}  // namespace CurrencySystem

namespace eng {

template <class A>
struct FieldTraits<CurrencySystem::AssetLink<A>> : FieldTraitsBase<CurrencySystem::AssetLink<A>> {
  static std::string Name() { return "asset"; }
  static void Read(CurrencySystem::AssetLink<A>& v, const nlohmann::json& j, eng::ReadContext& ctx,
                   const eng::JsonPath& p) {
    if (j.is_null()) return void(v = {});
    if (!j.is_string()) return ctx.Error(p, "expected an asset path or null");
    if (!ctx.assets()) return ctx.Error(p, "assets cannot be referenced here");
    const std::string path = j.get<std::string>();
    std::string why = CurrencySystem::detail::CheckLinkTarget(*ctx.assets(), path, eng::Registry::Get().Of<A>());
    if (!why.empty()) {
      v = {};
      return ctx.Error(p, "cannot load asset \"" + path + "\": " + why);
    }
    v = CurrencySystem::AssetLink<A>(path);
  }
  static nlohmann::json Write(const CurrencySystem::AssetLink<A>& v, eng::WriteContext&) {
    if (v.path().empty()) return nullptr;
    return v.path();
  }
};

}  // namespace eng
