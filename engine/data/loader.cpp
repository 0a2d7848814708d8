#include "engine/data/loader.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/validate.h"

namespace eng {

namespace {

std::string At(const JsonDoc& doc, const JsonPath& at, const std::string& msg) { return ErrorAt(doc, at.str(), msg); }

// Reads a file's fields once every object and component of it exists.
class FileReadContext : public ReadContext {
 public:
  FileReadContext(const JsonDoc& doc, AssetDB* db, std::vector<std::string>& errors)
      : doc_(doc), db_(db), errors_(errors) {}
  void Error(const JsonPath& at, const std::string& message) override {
    errors_.push_back(At(doc_, at, message));
  }
  void Report(const std::string& message) override { errors_.push_back(message); }
  Target Resolve(int64_t id) override {
    auto it = ids.find(id);
    return it == ids.end() ? Target{} : Target{it->second.object.get(), it->second.component.get()};
  }
  AssetDB* assets() override { return db_; }

  struct Entry {
    Ref<Object> object;
    Ref<Component> component;
  };
  std::map<int64_t, Entry> ids;

 private:
  const JsonDoc& doc_;
  AssetDB* db_;
  std::vector<std::string>& errors_;
};

class Builder {
 public:
  Builder(Engine& engine, const JsonDoc& doc, std::vector<std::string>& errors, int depth)
      : engine_(engine), doc_(doc), errors_(errors), ctx_(doc, &engine.assets(), errors), depth_(depth),
        pendingFirst_(Pending().size()) {}
  ~Builder() { Pending().resize(pendingFirst_); }

  // Pass 1: objects and components. `scene` is used for roots without a parent.
  Object* BuildObject(const nlohmann::json& j, const JsonPath& ptr, Transform* parent) {
    if (!j.is_object()) {
      Err(ptr, "expected an object entry");
      return nullptr;
    }
    Object* o = nullptr;
    if (auto it = j.find("template"); it != j.end()) {
      o = BuildNested(*it, ptr.Verbatim("template"), parent);
      if (!o) return nullptr;
    } else {
      o = &NewObject(parent);
    }
    static const char* known[] = {"id",       "name",  "active",   "tag",        "layer",   "position",
                                  "rotation", "scale", "template", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) Err(ptr.Key(it.key()), "unknown object key \"" + it.key() + "\"");
    }
    FileReadContext& c = ctx_;
    auto str = [&](const char* key, auto set) {
      if (auto it = j.find(key); it != j.end()) {
        if (it->is_string())
          set(it->template get<std::string>());
        else
          Err(ptr.Verbatim(key), std::string("expected a string for \"") + key + "\"");
      }
    };
    str("name", [&](std::string s) { o->SetName(std::move(s)); });
    str("tag", [&](std::string s) { o->SetTag(std::move(s)); });
    if (auto it = j.find("active"); it != j.end()) {
      bool a = true;
      FieldTraits<bool>::Read(a, *it, c, ptr.Verbatim("active"));
      o->SetActive(a);
    }
    if (auto it = j.find("layer"); it != j.end()) {
      int l = 0;
      FieldTraits<int>::Read(l, *it, c, ptr.Verbatim("layer"));
      if (l < 0 || l > 31) Err(ptr.Verbatim("layer"), "layer must be 0..31");
      o->SetLayer(l);
    }
    if (auto it = j.find("position"); it != j.end()) {
      glm::vec3 v = o->transform().localPosition();
      FieldTraits<glm::vec3>::Read(v, *it, c, ptr.Verbatim("position"));
      o->transform().SetLocalPosition(v);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      glm::quat q = o->transform().localRotation();
      FieldTraits<glm::quat>::Read(q, *it, c, ptr.Verbatim("rotation"));
      o->transform().SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
      glm::vec3 v = o->transform().localScale();
      FieldTraits<glm::vec3>::Read(v, *it, c, ptr.Verbatim("scale"));
      o->transform().SetLocalScale(v);
    }
    if (auto it = j.find("id"); it != j.end()) Register(*it, ptr.Verbatim("id"), o, nullptr);
    const auto components = j.find("components"), children = j.find("children");
    o->Reserve(components != j.end() && components->is_array() ? components->size() : 0,
               children != j.end() && children->is_array() ? children->size() : 0);
    if (auto it = components; it != j.end()) {
      const JsonPath list = ptr.Verbatim("components");
      if (!it->is_array())
        Err(list, "expected a list of components");
      else
        for (size_t i = 0; i < it->size(); ++i) BuildComponent((*it)[i], list.Index(i), *o);
    }
    if (auto it = children; it != j.end()) {
      const JsonPath list = ptr.Verbatim("children");
      if (!it->is_array())
        Err(list, "expected a list of children");
      else
        for (size_t i = 0; i < it->size(); ++i) BuildObject((*it)[i], list.Index(i), &o->transform());
    }
    return o;
  }

  // Pass 2: fields, now that every id of the file resolves.
  void ReadFields() {
    auto& pending = Pending();
    for (size_t i = pendingFirst_; i < pending.size(); ++i) {
      Component* comp = pending[i].component.get();
      if (!comp || !comp->type()) continue;
      const TypeInfo& t = *comp->type();
      const nlohmann::json& entryJson = *pending[i].json;
      const JsonPath entry = JsonPath::Of(doc_.root, entryJson);
      for (auto it = entryJson.begin(); it != entryJson.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type" || k == "id") continue;
        const JsonPath fp = entry.Key(k);
        if (k == "enabled") {
          bool e = true;
          FieldTraits<bool>::Read(e, *it, ctx_, fp);
          comp->SetEnabled(e);
          continue;
        }
        const FieldInfo* f = t.FindField(k);
        if (!f)
          Err(fp, "unknown field \"" + k + "\" of " + t.name);
        else if (!f->serialized || !f->read)
          Err(fp, "field \"" + k + "\" of " + t.name + " is run-time state");
        else
          f->read(comp, it.value(), ctx_, fp);
      }
    }
    for (size_t i = pendingFirst_; i < pending.size(); ++i)
      if (Component* comp = pending[i].component.get()) comp->OnValidate();
    pending.resize(pendingFirst_);
  }

 private:
  // Components whose fields wait for pass 2. One kept list for every builder: a nested
  // template's builder stacks its entries on its parent's and takes them back when done.
  struct PendingFields {
    Ref<Component> component;
    const nlohmann::json* json;  // the component's entry in the file
  };
  static std::vector<PendingFields>& Pending() {
    static std::vector<PendingFields> list;
    return list;
  }

  void Err(const JsonPath& ptr, const std::string& msg) { errors_.push_back(At(doc_, ptr, msg)); }

  // Roots go to the engine's newest scene: the scene being loaded, or the current one.
  Object& NewObject(Transform* parent) { return engine_.CreateObject("Object", parent); }

  void Register(const nlohmann::json& id, const JsonPath& ptr, Object* o, Component* c) {
    if (!id.is_number_integer()) return Err(ptr, "expected an integer id");
    int64_t v = id.get<int64_t>();
    if (ctx_.ids.count(v)) return Err(ptr, "duplicate id " + std::to_string(v));
    ctx_.ids[v] = {o, c};
  }

  void BuildComponent(const nlohmann::json& j, const JsonPath& ptr, Object& o) {
    if (!j.is_object()) return Err(ptr, "expected a component entry");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) return Err(ptr, "component without a \"type\"");
    const std::string& typeName = t->get_ref<const std::string&>();
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type || type->kind != TypeKind::Component || !type->createComponent)
      return Err(ptr.Verbatim("type"), "unknown component type \"" + typeName + "\"");
    Component* c = o.AddComponent(*type);
    if (auto it = j.find("id"); it != j.end()) Register(*it, ptr.Verbatim("id"), &o, c);
    Pending().push_back({c, &j});
  }

  Object* BuildNested(const nlohmann::json& path, const JsonPath& ptr, Transform* parent) {
    if (!path.is_string()) {
      Err(ptr, "expected a template path");
      return nullptr;
    }
    if (depth_ > 16) {
      Err(ptr, "templates nested too deeply (a template includes itself?)");
      return nullptr;
    }
    std::vector<std::string> errs;
    auto tmpl = engine_.assets().Load<Template>(path.get_ref<const std::string&>(), &errs);
    if (!tmpl) {
      Err(ptr, "cannot load template \"" + path.get_ref<const std::string&>() + "\"" +
                   (errs.empty() ? "" : ": " + errs.front()));
      return nullptr;
    }
    Builder nested(engine_, tmpl->doc(), errors_, depth_ + 1);
    Object* o = nested.BuildObject(tmpl->doc().root, JsonPath(), parent);
    nested.ReadFields();
    return o;
  }

  Engine& engine_;
  const JsonDoc& doc_;
  std::vector<std::string>& errors_;
  FileReadContext ctx_;
  int depth_;
  size_t pendingFirst_;  // this builder's part of Pending() starts here
};

// The size and time of change of a regular file; false for anything else.
bool FileStamp(const std::string& fullPath, long long& size, long long& changed) {
  struct stat st {};
  if (::stat(fullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<long long>(st.st_size);
  changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

bool ReadDoc(AssetDB& db, const std::string& path, JsonDoc& doc, std::vector<std::string>& errors) {
  std::string full = db.Resolve(path);
  if (full.empty()) {
    errors.push_back(path + ": not a valid asset path");
    return false;
  }
  // Read ahead by this engine (a loading screen's frames), when it is still the file on disk.
  if (Engine* engine = Engine::TryGet(); engine && &engine->assets() == &db)
    if (std::optional<JsonDoc> ahead = engine->filesAhead().Take(full)) {
      doc = std::move(*ahead);
      doc.file = path;
      return true;
    }
  std::string err;
  auto d = LoadJsonFile(full, &err);
  if (!d) {
    errors.push_back(err.empty() ? path + ": cannot be read" : err);
    return false;
  }
  doc = std::move(*d);
  doc.file = path;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- files read ahead

void FilesAhead::Start(const AssetDB& db, const std::string& assetPath) {
  queue_.clear();
  next_ = 0;
  seen_.clear();
  docs_.clear();
  if (!db.Resolve(assetPath).empty()) {
    queue_.push_back(assetPath);
    seen_.insert(assetPath);
  }
}

// Every string value that reads as a JSON asset path ("templates/gate.json"); keys are names.
void FilesAhead::QueueNamed(const nlohmann::json& value) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0 && queue_.size() < kMaxFiles &&
        seen_.insert(s).second)
      queue_.push_back(s);
    return;
  }
  if (value.is_array() || value.is_object())
    for (const auto& v : value) QueueNamed(v);
}

bool FilesAhead::ReadNext(const AssetDB& db) {
  while (next_ < queue_.size()) {
    const std::string full = db.Resolve(queue_[next_++]);
    Entry e;
    if (full.empty() || !FileStamp(full, e.size, e.changed)) continue;  // not a file: the load says so
    std::optional<JsonDoc> doc = LoadJsonFile(full, nullptr);
    if (!doc) return true;  // the load reads it again and reports where it goes wrong
    QueueNamed(doc->root);
    e.doc = std::move(*doc);
    docs_[full] = std::move(e);
    return true;
  }
  return false;
}

std::optional<JsonDoc> FilesAhead::Take(const std::string& fullPath) {
  auto it = docs_.find(fullPath);
  if (it == docs_.end()) return std::nullopt;
  Entry e = std::move(it->second);
  docs_.erase(it);
  long long size = 0, changed = 0;
  if (!FileStamp(fullPath, size, changed) || size != e.size || changed != e.changed) return std::nullopt;
  return std::move(e.doc);
}

// ---------------------------------------------------------------- templates

std::shared_ptr<Template> Template::LoadAsset(AssetDB& db, const std::string& path,
                                              std::vector<std::string>& errors) {
  auto t = std::make_shared<Template>();
  if (!ReadDoc(db, path, t->doc_, errors)) return nullptr;
  if (!t->doc_.root.is_object()) {
    errors.push_back(path + ": a template is one object entry");
    return nullptr;
  }
  return t;
}

std::shared_ptr<Template> Template::FromDoc(JsonDoc doc) {
  if (!doc.root.is_object()) return nullptr;
  auto t = std::make_shared<Template>();
  t->doc_ = std::move(doc);
  return t;
}

glm::vec3 Template::position() const {
  glm::vec3 v(0);
  auto it = doc_.root.find("position");
  if (it != doc_.root.end()) detail::ReadFloatArray(*it, &v.x, 3, 3);
  return v;
}

glm::quat Template::rotation() const {
  glm::vec3 e(0);
  auto it = doc_.root.find("rotation");
  if (it != doc_.root.end()) detail::ReadFloatArray(*it, &e.x, 3, 3);
  return detail::EulerDegreesToQuat(e);
}

Object* Instantiate(Engine& engine, const Template& tmpl, std::optional<glm::vec3> position,
                    std::optional<glm::quat> rotation, Transform* parent, std::vector<std::string>* errors,
                    BuildOptions options) {
  std::vector<std::string> local;
  std::vector<std::string>& errs = errors ? *errors : local;
  Object* root = nullptr;
  {
    Engine::BuildScope scope(engine);
    Builder b(engine, tmpl.doc(), errs, 0);
    root = b.BuildObject(tmpl.doc().root, JsonPath(), parent);
    b.ReadFields();
  }
  if (!errors)
    for (auto& e : local) Log::Error(e);
  if (!root) return nullptr;
  if (position) root->transform().SetLocalPosition(*position);
  if (rotation) root->transform().SetLocalRotation(*rotation);
  if (options.activate) engine.ActivateBuilt(*root);
  return root;
}

// ---------------------------------------------------------------- scenes

Scene* LoadSceneAsset(Engine& engine, const std::string& assetPath, int buildIndex,
                      std::vector<std::string>* errors, BuildOptions options) {
  std::vector<std::string> local;
  JsonDoc doc;
  if (!ReadDoc(engine.assets(), assetPath, doc, errors ? *errors : local)) {
    for (auto& e : local) Log::Error(e);
    return nullptr;
  }
  return LoadSceneDoc(engine, doc, assetPath, buildIndex, errors, options);
}

Scene* LoadSceneDoc(Engine& engine, const JsonDoc& doc, const std::string& assetPath, int buildIndex,
                    std::vector<std::string>* errors, BuildOptions options) {
  std::vector<std::string> local;
  std::vector<std::string>& errs = errors ? *errors : local;
  if (!doc.root.is_object()) {
    errs.push_back(At(doc, JsonPath(), "a scene file is a JSON object"));
    if (!errors)
      for (auto& e : local) Log::Error(e);
    return nullptr;
  }
  std::string name = std::filesystem::path(assetPath).stem().string();
  if (auto it = doc.root.find("name"); it != doc.root.end() && it->is_string()) name = it->get<std::string>();
  Scene& scene = engine.CreateScene(name, buildIndex, assetPath);
  std::vector<Object*> roots;
  {
    Engine::BuildScope scope(engine);
    Builder b(engine, doc, errs, 0);
    const JsonPath root;
    for (auto it = doc.root.begin(); it != doc.root.end(); ++it)
      if (it.key() != "name" && it.key() != "objects")
        errs.push_back(At(doc, root.Key(it.key()), "unknown scene key \"" + it.key() + "\""));
    auto objs = doc.root.find("objects");
    if (objs == doc.root.end() || !objs->is_array()) {
      errs.push_back(At(doc, root, "a scene needs a list \"objects\""));
    } else {
      const JsonPath list = root.Verbatim("objects");
      for (size_t i = 0; i < objs->size(); ++i)
        if (Object* o = b.BuildObject((*objs)[i], list.Index(i), nullptr)) roots.push_back(o);
    }
    b.ReadFields();
  }
  if (!errors)
    for (auto& e : local) Log::Error(e);
  if (options.activate) {
    // Creation hooks of the whole scene first, then enable hooks.
    std::vector<Ref<Object>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
      if (Object* o = r.get()) engine.ActivateBuilt(*o);
  }
  return &scene;
}

// ---------------------------------------------------------------- records

std::shared_ptr<Record> LoadRecordFile(AssetDB& db, const std::string& path,
                                       std::vector<std::string>& errors) {
  JsonDoc doc;
  if (!ReadDoc(db, path, doc, errors)) return nullptr;
  if (!doc.root.is_object()) {
    errors.push_back(At(doc, JsonPath(), "a record file is a JSON object"));
    return nullptr;
  }
  auto t = doc.root.find("type");
  if (t == doc.root.end() || !t->is_string()) {
    errors.push_back(At(doc, JsonPath(), "a record needs a \"type\""));
    return nullptr;
  }
  const TypeInfo* type = Registry::Get().Find(t->get_ref<const std::string&>());
  if (!type || type->kind != TypeKind::Record || !type->createRecord) {
    errors.push_back(At(doc, "/type", "unknown record type \"" + t->get_ref<const std::string&>() + "\""));
    return nullptr;
  }
  std::shared_ptr<Record> rec = type->createRecord();
  rec->SetIdentity(type, std::filesystem::path(path).stem().string());
  FileReadContext ctx(doc, &db, errors);
  const JsonPath root;
  for (auto it = doc.root.begin(); it != doc.root.end(); ++it) {
    if (it.key() == "type") continue;
    const JsonPath fp = root.Key(it.key());
    const FieldInfo* f = type->FindField(it.key());
    if (!f)
      ctx.Error(fp, "unknown field \"" + it.key() + "\" of " + type->name);
    else if (!f->serialized || !f->read)
      ctx.Error(fp, "field \"" + it.key() + "\" is run-time state");
    else
      f->read(rec.get(), it.value(), ctx, fp);
  }
  rec->OnValidate();
  return rec;
}

std::shared_ptr<Record> Record::LoadAsset(AssetDB& db, const std::string& path,
                                          std::vector<std::string>& errors) {
  return LoadRecordFile(db, path, errors);
}

}  // namespace eng
