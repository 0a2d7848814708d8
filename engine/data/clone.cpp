#include "engine/data/clone.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"

namespace eng {

namespace {

class Cloner final : public WriteContext, public ReadContext {
 public:
  explicit Cloner(Engine& engine) : engine_(engine) {}

  Object& CopyTree(const Object& src, Transform* parent) {
    Object& dst = engine_.CreateObject(src.name(), parent);
    dst.SetTag(src.tag());
    dst.SetLayer(src.layer());
    dst.transform().SetLocalPosition(src.transform().localPosition());
    dst.transform().SetLocalRotation(src.transform().localRotation());
    dst.transform().SetLocalScale(src.transform().localScale());
    objects_[&src] = &dst;
    for (auto& c : src.components()) {
      const TypeInfo* type = c->type();
      if (!type || type->kind != TypeKind::Component || !type->createComponent) {
        Log::Error("CloneObject: " + src.path() + " has a component of an unregistered type; it is not copied");
        continue;
      }
      Component* copy = dst.AddComponent(*type);
      components_[c.get()] = copy;
      pending_.emplace_back(c.get(), copy);
    }
    for (auto& child : src.children()) CopyTree(*child, &dst.transform());
    if (!src.activeSelf()) dst.SetActive(false);
    return dst;
  }

  void CopyFields() {
    for (auto& [src, dst] : pending_) {
      dst->SetEnabled(src->enabled());
      for (const FieldInfo& f : src->type()->fields) {
        if (!f.serialized || !f.read || !f.write) continue;
        fieldOf_ = src;
        field_ = &f;
        nlohmann::json j = f.write(src, *this);
        f.read(dst, j, *this, JsonPath().Verbatim(f.name));
      }
    }
    for (auto& [src, dst] : pending_) dst->OnValidate();
  }

  // Writing: every reference gets a number standing for its original target.
  nlohmann::json WriteRef(const Object* object, const Component* component) override {
    targets_.push_back({const_cast<Object*>(object), const_cast<Component*>(component)});
    return static_cast<int64_t>(targets_.size() - 1);
  }
  // Reading: the number turns into the copy when the target lies in the copied subtree.
  Target Resolve(int64_t id) override {
    if (id < 0 || static_cast<size_t>(id) >= targets_.size()) return {};
    Target t = targets_[static_cast<size_t>(id)];
    if (auto it = objects_.find(t.object); it != objects_.end()) t.object = it->second;
    if (t.component)
      if (auto it = components_.find(t.component); it != components_.end()) t.component = it->second;
    return t;
  }
  void Error(const JsonPath& at, const std::string& message) override {
    Log::Error("CloneObject: " + fieldOf_->object().path() + " " + fieldOf_->type()->name + "." + field_->name +
               " (" + at.str() + "): " + message);
  }
  AssetDB* assets() override { return &engine_.assets(); }

 private:
  Engine& engine_;
  std::map<const Object*, Object*> objects_;
  std::map<const Component*, Component*> components_;
  std::vector<std::pair<const Component*, Component*>> pending_;
  std::vector<Target> targets_;
  const Component* fieldOf_ = nullptr;  // the field being copied, named in errors
  const FieldInfo* field_ = nullptr;
};

}  // namespace

Object* CloneObject(Engine& engine, const Object& source, Transform* parent) {
  Cloner cloner(engine);
  Object* root = nullptr;
  {
    Engine::BuildScope scope(engine);
    root = &cloner.CopyTree(source, parent);
    cloner.CopyFields();
  }
  engine.ActivateBuilt(*root);
  return root;
}

}  // namespace eng
