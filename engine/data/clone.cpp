/*
 * Copies object trees in two ways. A live tree is cloned by making its objects and components
 * first and then passing their serialized fields through JSON, so that references into the tree
 * can be turned to the copies. A template file is worked out once into a Plan, which is then
 * replayed for each copy. Both ways finish the tree before reading its fields, since a field may
 * refer to something made later, and call OnValidate after that. A template that cannot be
 * planned, or whose nested templates have changed, goes to the ordinary Instantiate.
 */
#include "engine/data/clone.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/data/validate.h"

namespace eng {

namespace {

// Both ends of a field's trip through JSON: the field's writer calls WriteRef, its reader calls
// Resolve, and the number between them means something only within this one Cloner. Use it once,
// CopyTree before CopyFields, because Resolve needs the finished maps.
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
    // Recorded for every object, so that Resolve can lead a reference to the original over to its
    // copy.
    objects_[&src] = &dst;
    for (auto& c : src.components()) {
      const TypeInfo* type = c->type();
      if (!type || type->kind != TypeKind::Component || !type->createComponent) {
        Log::Error("CloneObject: " + src.path() +
                   " has a component of an unregistered type; it is not copied");
        continue;
      }
      Component* copy = dst.AddComponent(*type);
      components_[c.get()] = copy;
      // Fields wait until the whole tree exists: one read now could refer to a sibling or child
      // that has no copy yet, and would keep pointing at the original.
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
        // Set before the write, since Error reads both to name the field and has nothing to name
        // outside this loop.
        fieldOf_ = src;
        field_ = &f;
        nlohmann::json j = f.write(src, *this);
        f.read(dst, j, *this, JsonPath().Verbatim(f.name));
      }
    }
    // A second pass, so an OnValidate that looks at another copied component finds its fields
    // already filled.
    for (auto& [src, dst] : pending_) dst->OnValidate();
  }

  // Writing: every reference gets a number standing for its original target.
  nlohmann::json WriteRef(const Object* object, const Component* component) override {
    // Each reference gets a fresh number, even to a target seen before: the third one written in
    // this clone is 2. A null reference gets one too and resolves back to null.
    targets_.push_back({const_cast<Object*>(object), const_cast<Component*>(component)});
    return static_cast<int64_t>(targets_.size() - 1);
  }
  // Reading: the number turns into the copy when the target lies in the copied subtree.
  Target Resolve(int64_t id) override {
    if (id < 0 || static_cast<size_t>(id) >= targets_.size()) return {};
    Target t = targets_[static_cast<size_t>(id)];
    // Object and component are looked up separately. A target outside the copied tree is in
    // neither map and stays as it was, so the copy goes on sharing it with the source.
    if (auto it = objects_.find(t.object); it != objects_.end()) t.object = it->second;
    if (t.component)
      if (auto it = components_.find(t.component); it != components_.end()) t.component = it->second;
    return t;
  }
  void Error(const JsonPath& at, const std::string& message) override {
    Log::Error("CloneObject: " + fieldOf_->object().path() + " " + fieldOf_->type()->name + "." +
               field_->name + " (" + at.str() + "): " + message);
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
  // Done after the scope has closed, when every object, component and field of the copy is in
  // place.
  engine.ActivateBuilt(*root);
  return root;
}

// ---------------------------------------------------------------- prepared templates

struct PreparedTemplate::Plan {
  // One member of a component's entry, in the file's order of members.
  struct Field {
    // Keys and values point into the template's parsed document rather than being copied; the
    // plan's `tmpl` keeps that document alive.
    const std::string* key = nullptr;
    const nlohmann::json* value = nullptr;
    bool enabled = false;  // the "enabled" member (a bool) rather than a field
    size_t index = 0;      // the field's place in its type's table when worked out
  };
  // The type is kept by name and looked up again at each replay, so a plan holds no pointer into
  // the registry.
  struct Comp {
    const std::string* type = nullptr;
    const nlohmann::json* entry = nullptr;
    int slot = -1;  // its id's place in `ids`; -1 without one
    std::vector<Field> fields;
  };
  // One object entry of the file. A member the entry does not give stays null, -1 or empty, and
  // the replay then leaves alone what the new object or the nested template already has.
  struct Node {
    std::shared_ptr<const Plan> nested;  // the entry is an instance of this template
    const std::string* name = nullptr;
    const std::string* tag = nullptr;
    int active = -1;  // -1: not given
    int layer = -1;
    std::optional<glm::vec3> position, scale;
    std::optional<glm::quat> rotation;
    int slot = -1;
    size_t componentCount = 0, childCount = 0;  // the lengths of the entry's lists
    std::vector<Comp> components;
    std::vector<Node> children;
  };
  std::shared_ptr<const Template> tmpl;
  Node root;
  // Slots are numbered in the order the ids are met, while the list is sorted by id for searching.
  // Ids 7 and then 3 give (3, 1), (7, 0), so id 3 finds slot 1.
  std::vector<std::pair<int64_t, int>> ids;  // the file's ids and their slots, by id
  // Every template nested in this one or deeper, by the path its entries name it with.
  std::vector<std::pair<const std::string*, const Template*>> nested;
};

namespace {

using Plan = PreparedTemplate::Plan;

// Reading a file's pose values while working it out: any problem means it is built from the file.
class Trial final : public ReadContext {
 public:
  // The message is dropped: the build from the file that follows a failed plan does its own
  // reading.
  void Error(const JsonPath&, const std::string&) override { failed = true; }
  void Report(const std::string&) override { failed = true; }
  Target Resolve(int64_t) override { return {}; }
  AssetDB* assets() override { return nullptr; }
  bool failed = false;
};

// Checks a template's whole shape ahead of time and notes where its values lie. One bad member
// anywhere, nested files included, makes the whole plan null, so a replay need not repeat most of
// these checks.
class Planner {
 public:
  explicit Planner(Engine& engine) : engine_(engine) {}

  // Null when the file has a problem a build reports of its shape.
  std::shared_ptr<const Plan> Make(const std::shared_ptr<const Template>& tmpl, int depth) {
    // Depth is part of the key because the nesting limit is: a template that can be planned at
    // depth 2 may fail at depth 17. Failures are remembered as null too.
    const auto key = std::make_pair(tmpl.get(), depth);
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    auto plan = std::make_shared<Plan>();
    plan->tmpl = tmpl;
    // A new set for each file: ids must be unique within one file, but a nested template may use
    // the same numbers as its parent.
    std::set<int64_t> ids;
    std::shared_ptr<const Plan> done;
    if (PlanObject(tmpl->doc().root, plan->root, depth, *plan, ids)) {
      std::sort(plan->ids.begin(), plan->ids.end());
      // Sorted by the text of the path, not by address, because the same path may be written in
      // several documents. That puts equal paths side by side for unique, and each template is
      // then checked once per copy.
      std::sort(plan->nested.begin(), plan->nested.end(),
                [](auto& a, auto& b) { return *a.first < *b.first; });
      plan->nested.erase(std::unique(plan->nested.begin(), plan->nested.end(),
                                     [](auto& a, auto& b) { return *a.first == *b.first; }),
                         plan->nested.end());
      done = plan;
    }
    made_[key] = done;
    return done;
  }

 private:
  bool Id(const nlohmann::json& j, Plan& plan, std::set<int64_t>& ids, int& slot) {
    if (!j.is_number_integer()) return false;
    const int64_t id = j.get<int64_t>();
    // A repeated id refuses the plan, as a reference to it would have two possible targets.
    if (!ids.insert(id).second) return false;
    slot = static_cast<int>(plan.ids.size());
    plan.ids.emplace_back(id, slot);
    return true;
  }

  // Reads a value with the same traits that read fields, and sets `out` only when no problem was
  // reported. Trial offers no targets and no assets, so this suits plain values such as the int,
  // vectors and rotation it is used for.
  template <class T>
  bool Read(const nlohmann::json& j, std::optional<T>& out) {
    Trial trial;
    T v{};
    FieldTraits<T>::Read(v, j, trial, JsonPath());
    if (trial.failed) return false;
    out = v;
    return true;
  }

  // Fills `n` from one object entry. Members may come in any order, as they are only noted here;
  // BuildNode applies them in an order of its own.
  bool PlanObject(const nlohmann::json& j, Plan::Node& n, int depth, Plan& plan, std::set<int64_t>& ids) {
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const nlohmann::json& v = it.value();
      if (k == "template") {
        // Also what ends a template that contains itself: each round goes one deeper, until a
        // "template" member met at depth 17 fails and every plan above it becomes null.
        if (!v.is_string() || depth > 16) return false;
        std::vector<std::string> errors;
        std::shared_ptr<const Template> t =
            engine_.assets().Load<Template>(v.get_ref<const std::string&>(), &errors);
        if (!t || !(n.nested = Make(t, depth + 1))) return false;
        plan.nested.emplace_back(&v.get_ref<const std::string&>(), t.get());
        // The nested plan's list already covers everything below it, so the outermost plan ends
        // with one flat list of all depths.
        plan.nested.insert(plan.nested.end(), n.nested->nested.begin(), n.nested->nested.end());
      } else if (k == "name" || k == "tag") {
        if (!v.is_string()) return false;
        (k == "name" ? n.name : n.tag) = &v.get_ref<const std::string&>();
      } else if (k == "active") {
        if (!v.is_boolean()) return false;
        n.active = v.get<bool>() ? 1 : 0;
      } else if (k == "layer") {
        std::optional<int> layer;
        // Layers run from 0 to 31; -1 is thereby free to mean "not given" in the plan.
        if (!Read(v, layer) || *layer < 0 || *layer > 31) return false;
        n.layer = *layer;
      } else if (k == "position" || k == "scale") {
        if (!Read(v, k == "position" ? n.position : n.scale)) return false;
      } else if (k == "rotation") {
        if (!Read(v, n.rotation)) return false;
      } else if (k == "id") {
        if (!Id(v, plan, ids, n.slot)) return false;
      } else if (k == "components") {
        if (!v.is_array()) return false;
        n.componentCount = v.size();
        // Sized before the loop, so the element being filled is never moved. Children are handled
        // the same way and keep `depth`, which counts nested files and not levels of the tree.
        n.components.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!PlanComponent(v[i], n.components[i], plan, ids)) return false;
      } else if (k == "children") {
        if (!v.is_array()) return false;
        n.childCount = v.size();
        n.children.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!PlanObject(v[i], n.children[i], depth, plan, ids)) return false;
      } else {
        return false;  // an unknown key
      }
    }
    return true;
  }

  // Accepts only what the replay can carry out: a registered component type, and members that are
  // "type", "id", a bool "enabled" or a serialized field with a reader. The field values
  // themselves are not tried here; their problems are reported by each replay.
  bool PlanComponent(const nlohmann::json& j, Plan::Comp& c, Plan& plan, std::set<int64_t>& ids) {
    if (!j.is_object()) return false;
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) return false;
    const TypeInfo* type = Registry::Get().Find(t->get_ref<const std::string&>());
    if (!type || type->kind != TypeKind::Component || !type->createComponent) return false;
    c.type = &t->get_ref<const std::string&>();
    c.entry = &j;
    if (auto id = j.find("id"); id != j.end() && !Id(*id, plan, ids, c.slot)) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "type" || k == "id") continue;
      // The key belongs to the document, not to the iterator, so its address stays good after the
      // loop.
      Plan::Field f{&k, &it.value()};
      if (k == "enabled") {
        if (!it->is_boolean()) return false;
        f.enabled = true;
      } else {
        const FieldInfo* info = type->FindField(k);
        if (!info || !info->serialized || !info->read) return false;
        // A place in the table rather than a pointer, which would dangle if the type were
        // registered again. ReadFields compares the name at that place before it uses it.
        f.index = static_cast<size_t>(info - type->fields.data());
      }
      c.fields.push_back(f);
    }
    return true;
  }

  Engine& engine_;
  std::map<std::pair<const Template*, int>, std::shared_ptr<const Plan>> made_;
};

// Builds one file's part of a copy from its plan, as the loader's builder builds it from the file:
// the tree first (a nested template's whole build in its place), then every field of the file's
// components, then their OnValidate.
class Replay final : public ReadContext {
 public:
  Replay(Engine& engine, const Plan& plan, std::vector<std::string>& errors)
      : engine_(engine),
        plan_(plan),
        errors_(errors),
        slots_(plan.ids.size()),
        pendingFirst_(Pending().size()) {}
  // Takes this replay's entries off the shared list if Build is left by an exception; after a
  // normal build ReadFields has already done so.
  ~Replay() override { Pending().resize(pendingFirst_); }

  Object* Build(Transform* parent) {
    Object* root = BuildNode(plan_.root, parent);
    ReadFields();
    return root;
  }

  void Error(const JsonPath& at, const std::string& message) override {
    errors_.push_back(ErrorAt(plan_.tmpl->doc(), at.str(), message));
  }
  void Report(const std::string& message) override { errors_.push_back(message); }
  Target Resolve(int64_t id) override {
    // INT32_MIN sorts before every slot number, so the search lands on the pair with this id if
    // there is one. Only this file's ids are known here: those of a nested template belong to its
    // own Replay.
    auto it = std::lower_bound(plan_.ids.begin(), plan_.ids.end(), std::make_pair(id, INT32_MIN));
    if (it == plan_.ids.end() || it->first != id) return {};
    // The slot of a component that could not be added is still empty, so a reference to it
    // resolves to null.
    const Slot& s = slots_[static_cast<size_t>(it->second)];
    return {s.object.get(), s.component.get()};
  }
  AssetDB* assets() override { return &engine_.assets(); }

 private:
  struct Slot {
    Ref<Object> object;
    Ref<Component> component;
  };
  struct PendingFields {
    Ref<Component> component;
    const Plan::Comp* plan;
  };
  // One kept list for every replay: a nested template's stacks its entries on its parent's.
  static std::vector<PendingFields>& Pending() {
    // With 3 entries waiting from the parent, a nested replay starts at 3, adds and reads its own
    // from there, and cuts the list back to 3 before the parent goes on.
    static std::vector<PendingFields> list;
    return list;
  }

  Object* BuildNode(const Plan::Node& n, Transform* parent) {
    Object* o = nullptr;
    if (n.nested) {
      // The nested file is built completely, its fields and OnValidate included, before this
      // entry's own members are applied; the values below therefore override the nested root's.
      Replay nested(engine_, *n.nested, errors_);
      o = nested.Build(parent);
    } else {
      o = &engine_.CreateObject("Object", parent);
    }
    if (n.name) o->SetName(*n.name);
    if (n.tag) o->SetTag(*n.tag);
    if (n.active >= 0) o->SetActive(n.active == 1);
    if (n.layer >= 0) o->SetLayer(n.layer);
    if (n.position) o->transform().SetLocalPosition(*n.position);
    if (n.rotation) o->transform().SetLocalRotation(*n.rotation);
    if (n.scale) o->transform().SetLocalScale(*n.scale);
    // An object's id resolves with no component; a component's id, set below, gives both the
    // component and its object.
    if (n.slot >= 0) slots_[static_cast<size_t>(n.slot)] = {o, nullptr};
    o->Reserve(n.componentCount, n.childCount);
    for (const Plan::Comp& c : n.components) {
      const TypeInfo* type = Registry::Get().Find(*c.type);
      if (!type || type->kind != TypeKind::Component || !type->createComponent) {
        Error(JsonPath::Of(plan_.tmpl->doc().root, *c.entry).Verbatim("type"),
              "unknown component type \"" + *c.type + "\"");
        continue;
      }
      eng::Component* added = o->AddComponent(*type);
      if (c.slot >= 0) slots_[static_cast<size_t>(c.slot)] = {o, added};
      // `c` lies in the plan, which must therefore outlive the build; whoever calls Instantiate
      // keeps it alive.
      Pending().push_back({added, &c});
    }
    for (const Plan::Node& child : n.children) BuildNode(child, &o->transform());
    return o;
  }

  void ReadFields() {
    auto& pending = Pending();
    // Walked by index, because reading a field may start another build that pushes onto this same
    // list and moves its storage. That build removes its entries before it returns, so `i` still
    // finds the right one.
    for (size_t i = pendingFirst_; i < pending.size(); ++i) {
      eng::Component* comp = pending[i].component.get();
      // A component that is gone by now, such as one freed by an earlier call of this build, is
      // passed over.
      if (!comp || !comp->type()) continue;
      const TypeInfo& t = *comp->type();
      // Costs little when nothing goes wrong, as the pointer text is only looked up when an error
      // is written. It needs a name of its own because `fp` refers to it as its parent.
      const JsonPath entry = JsonPath::Of(plan_.tmpl->doc().root, *pending[i].plan->entry);
      for (const Plan::Field& f : pending[i].plan->fields) {
        const JsonPath fp = entry.Key(*f.key);
        if (f.enabled) {
          // The planner accepted only a bool here, so this get cannot throw.
          comp->SetEnabled(f.value->get<bool>());
          continue;
        }
        // The table as worked out, unless the type has been registered again since.
        const FieldInfo* info = f.index < t.fields.size() && t.fields[f.index].name == *f.key
                                    ? &t.fields[f.index]
                                    : t.FindField(*f.key);
        // The planner refused both of these cases, so they arise only when the type has been
        // registered differently since.
        if (!info)
          Error(fp, "unknown field \"" + *f.key + "\" of " + t.name);
        else if (!info->serialized || !info->read)
          Error(fp, "field \"" + *f.key + "\" of " + t.name + " is run-time state");
        else
          info->read(comp, *f.value, *this, fp);
      }
    }
    // Each component is fetched again from its Ref, since a field read or an earlier OnValidate
    // may have freed it.
    for (size_t i = pendingFirst_; i < pending.size(); ++i)
      if (eng::Component* comp = pending[i].component.get()) comp->OnValidate();
    pending.resize(pendingFirst_);
  }

  Engine& engine_;
  const Plan& plan_;
  std::vector<std::string>& errors_;
  std::vector<Slot> slots_;
  size_t pendingFirst_;
};

// Whether every template nested in the plan is still the one the asset folder loads.
bool NestedCurrent(Engine& engine, const Plan& plan) {
  // Only the identity of the loaded template counts: one that was reloaded, or no longer loads,
  // differs from the pointer in the plan. The nested plans hold their templates, so an old address
  // cannot be reused for a new one. Load errors are dropped, as the build from the file follows.
  std::vector<std::string> errors;
  for (const auto& [path, tmpl] : plan.nested)
    if (engine.assets().Load<Template>(*path, &errors).get() != tmpl) return false;
  return true;
}

}  // namespace

PreparedTemplate::~PreparedTemplate() = default;

std::shared_ptr<const PreparedTemplate> PreparedTemplate::Prepare(Engine& engine,
                                                                  std::shared_ptr<const Template> tmpl) {
  if (!tmpl) return nullptr;
  auto prepared = std::make_shared<PreparedTemplate>();
  // Must come before the move below, which empties `tmpl`. A null plan is kept as well: the result
  // is still usable, and Instantiate builds from `source_` each time.
  prepared->plan_ = Planner(engine).Make(tmpl, 0);
  prepared->source_ = std::move(tmpl);
  return prepared;
}

Object* PreparedTemplate::Instantiate(Engine& engine, std::optional<glm::vec3> position,
                                      std::optional<glm::quat> rotation, Transform* parent,
                                      std::vector<std::string>* errors, BuildOptions options) const {
  if (!plan_ || !NestedCurrent(engine, *plan_))
    return eng::Instantiate(engine, *source_, position, rotation, parent, errors, options);
  // Collects the errors when the caller gave no list, to be logged once the build is over; with a
  // list, this stays empty and the caller reports them.
  std::vector<std::string> local;
  Object* root = nullptr;
  {
    Engine::BuildScope scope(engine);
    root = Replay(engine, *plan_, errors ? *errors : local).Build(parent);
  }
  for (auto& e : local) Log::Error(e);
  // Set after the build so that the caller's pose wins over the file's, and before activation so
  // that the copy is already in its place by then.
  if (position) root->transform().SetLocalPosition(*position);
  if (rotation) root->transform().SetLocalRotation(*rotation);
  if (options.activate) engine.ActivateBuilt(*root);
  return root;
}

Object* InstantiatePrepared(Engine& engine, const std::shared_ptr<const Template>& tmpl,
                            std::shared_ptr<const PreparedTemplate>& prepared,
                            std::optional<glm::vec3> position, std::optional<glm::quat> rotation,
                            Transform* parent, std::vector<std::string>* errors) {
  if (!tmpl) return nullptr;
  // `prepared` is the caller's cache. It is made again only when it is empty or belongs to another
  // template object, such as a reloaded one, so later copies skip the planning.
  if (!prepared || prepared->source() != tmpl) prepared = PreparedTemplate::Prepare(engine, tmpl);
  // Kept here: a creation hook of the copy may prepare another template into `prepared`.
  const std::shared_ptr<const PreparedTemplate> keep = prepared;
  return keep->Instantiate(engine, position, rotation, parent, errors);
}

}  // namespace eng
