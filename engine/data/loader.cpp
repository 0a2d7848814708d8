#include "engine/data/loader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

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

// A component whose fields wait for pass 2, and its entry in the file.
struct PendingFields {
  Ref<Component> component;
  const nlohmann::json* json;
};

class Builder {
 public:
  // Roots go to `scene`, or without one to the engine's newest scene. Components waiting for
  // their fields go on `pending` (a build done over several frames keeps its own, so two of them
  // never mix theirs), or on the list kept for builds done at once.
  Builder(Engine& engine, const JsonDoc& doc, std::vector<std::string>& errors, int depth, Scene* scene = nullptr,
          std::vector<PendingFields>* pending = nullptr)
      : engine_(engine), doc_(doc), errors_(errors), ctx_(doc, &engine.assets(), errors), depth_(depth),
        scene_(scene), pending_(pending ? *pending : KeptPending()), pendingFirst_(pending_.size()),
        fieldsAt_(pendingFirst_), checksAt_(pendingFirst_) {}
  ~Builder() { pending_.resize(pendingFirst_); }

  // Pass 1: objects and components, the entry's whole subtree.
  Object* BuildObject(const nlohmann::json& j, const JsonPath& ptr, Transform* parent) {
    Object* o = BuildEntry(j, ptr, parent);
    if (!o) return nullptr;
    if (auto it = j.find("children"); it != j.end()) {
      const JsonPath list = ptr.Verbatim("children");
      if (!it->is_array())
        Err(list, "expected a list of children");
      else
        for (size_t i = 0; i < it->size(); ++i) BuildObject((*it)[i], list.Index(i), &o->transform());
    }
    return o;
  }

  // Pass 1 a part at a time: root entries queued (in order) are built, each subtree in the order
  // BuildObject takes it, `amount` objects at most per call (a nested template counts as one).
  // Each root built goes to `roots`. True once nothing queued is left.
  void QueueRoots(const nlohmann::json& list) {
    for (size_t i = list.size(); i-- > 0;) queued_.push_back({&list[i], {}, true});
  }
  void QueueRoot(const nlohmann::json& entry) { queued_.push_back({&entry, {}, true}); }
  bool BuildQueued(size_t& amount, std::vector<Ref<Object>>& roots) {
    for (; amount > 0 && !queued_.empty(); --amount) {
      // A template is a file a build ahead takes from the files read ahead once they are all in.
      if (waitFor_ && !waitFor_->done() && queued_.back().entry->contains("template")) return false;
      const Queued q = queued_.back();
      queued_.pop_back();
      Object* parent = q.parent.get();
      if (!q.root && !parent) continue;  // cannot happen: nothing reaches objects being built
      Object* o = BuildEntry(*q.entry, JsonPath::Of(doc_.root, *q.entry), parent ? &parent->transform() : nullptr);
      if (!o) continue;
      if (q.root) roots.emplace_back(o);
      if (auto it = q.entry->find("children"); it != q.entry->end()) {
        if (!it->is_array())
          Err(JsonPath::Of(doc_.root, *q.entry).Verbatim("children"), "expected a list of children");
        else
          for (size_t i = it->size(); i-- > 0;) queued_.push_back({&(*it)[i], o, false});
      }
    }
    return queued_.empty();
  }

 private:
  // One object entry: the object, its keys and its components, without its children.
  Object* BuildEntry(const nlohmann::json& j, const JsonPath& ptr, Transform* parent) {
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
    return o;
  }

 public:
  // While set and reading, pass 1 waits at an entry made from a template.
  void WaitForFiles(const FilesAhead* files) { waitFor_ = files; }

  // Pass 2: fields, now that every id of the file resolves, then each component's check.
  void ReadFields() {
    size_t all = SIZE_MAX;
    ReadFields(all);
  }
  // The same a part at a time: `amount` fields or components' checks at most per call. True
  // once done.
  bool ReadFields(size_t& amount) {
    auto& pending = pending_;
    while (amount > 0 && fieldsAt_ < pending.size())
      if (ReadComponentFields(pending[fieldsAt_], keyAt_, amount)) {
        ++fieldsAt_;
        keyAt_ = 0;
      }
    for (; amount > 0 && checksAt_ < pending.size(); --amount)
      if (Component* comp = pending[checksAt_++].component.get()) comp->OnValidate();
    if (checksAt_ < pending.size()) return false;
    pending.resize(pendingFirst_);
    fieldsAt_ = checksAt_ = pendingFirst_;
    keyAt_ = 0;
    return true;
  }

 private:
  // One kept list for the builds done at once: a nested template's builder stacks its entries on
  // its parent's and takes them back when done, so building allocates nothing of its own once warm.
  static std::vector<PendingFields>& KeptPending() {
    static std::vector<PendingFields> list;
    return list;
  }

  // Reads the fields of a component's entry from its `key`th key on, each taking one of
  // `amount`; true once all are read (`key` then says where it stopped).
  bool ReadComponentFields(const PendingFields& p, size_t& key, size_t& amount) {
    Component* comp = p.component.get();
    if (!comp || !comp->type()) return true;
    const TypeInfo& t = *comp->type();
    const nlohmann::json& entryJson = *p.json;
    const JsonPath entry = JsonPath::Of(doc_.root, entryJson);
    auto it = entryJson.begin();
    for (size_t i = 0; i < key && it != entryJson.end(); ++i) ++it;
    for (; it != entryJson.end(); ++it, ++key) {
      const std::string& k = it.key();
      if (k == "type" || k == "id") continue;
      if (amount == 0) return false;
      --amount;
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
    return true;
  }

  // An entry of pass 1 waiting its turn: a root, or a child of `parent`.
  struct Queued {
    const nlohmann::json* entry;
    Ref<Object> parent;
    bool root;
  };

  void Err(const JsonPath& ptr, const std::string& msg) { errors_.push_back(At(doc_, ptr, msg)); }

  Object& NewObject(Transform* parent) {
    if (parent || !scene_) return engine_.CreateObject("Object", parent);
    return engine_.CreateObject("Object", *scene_);
  }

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
    pending_.push_back({c, &j});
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
    Builder nested(engine_, tmpl->doc(), errors_, depth_ + 1, scene_, &pending_);
    Object* o = nested.BuildObject(tmpl->doc().root, JsonPath(), parent);
    nested.ReadFields();
    return o;
  }

  Engine& engine_;
  const JsonDoc& doc_;
  std::vector<std::string>& errors_;
  FileReadContext ctx_;
  int depth_;
  Scene* scene_;
  std::vector<PendingFields>& pending_;
  size_t pendingFirst_;  // this builder's part of pending_ starts here
  size_t fieldsAt_, checksAt_;  // the next component of pass 2 to read, to check
  size_t keyAt_ = 0;            // the next key of the entry of the component being read
  std::vector<Queued> queued_;  // pass 1's entries still to build, the next at the back
  const FilesAhead* waitFor_ = nullptr;
};

// The stamp of a regular file; false for anything else.
bool RegularStamp(const std::string& fullPath, FileStamp& stamp) {
  return StampFile(fullPath, &stamp) && stamp.regular;
}

// A file read for a scene built ahead, as it was when read (missing: not a regular file).
struct FileRead {
  std::string assetPath, fullPath;
  bool present = false;
  FileStamp stamp;
  bool Unchanged() const {
    FileStamp now;
    const bool nowPresent = RegularStamp(fullPath, now);
    return nowPresent == present && (!present || now == stamp);
  }
};

// Where the files read go while a scene is built ahead (null otherwise).
std::vector<FileRead>* g_filesRead = nullptr;

void NoteRead(const std::string& assetPath, const std::string& fullPath) {
  if (!g_filesRead) return;
  FileRead& f = g_filesRead->emplace_back();
  f.assetPath = assetPath;
  f.fullPath = fullPath;
  f.present = RegularStamp(fullPath, f.stamp);
}

bool ReadDoc(AssetDB& db, const std::string& path, JsonDoc& doc, std::vector<std::string>& errors) {
  std::string full = db.Resolve(path);
  if (full.empty()) {
    errors.push_back(path + ": not a valid asset path");
    return false;
  }
  NoteRead(path, full);
  // Read ahead by this engine (a loading screen's frames), when it is still the file on disk.
  Engine* engine = Engine::TryGet();
  if (engine && &engine->assets() != &db) engine = nullptr;
  if (engine)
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
  if (engine) engine->filesAhead().ReadElsewhere(path, d->root);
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
    const std::string& path = queue_[next_++];
    const std::string full = db.Resolve(path);
    Entry e;
    if (full.empty() || !RegularStamp(full, e.stamp)) continue;  // not a file: the load says so
    std::optional<JsonDoc> doc = LoadJsonFile(full, nullptr);
    if (!doc) return true;  // the load reads it again and reports where it goes wrong
    doc->file = path;
    QueueNamed(doc->root);
    e.doc = std::make_shared<JsonDoc>(std::move(*doc));
    docs_[full] = std::move(e);
    return true;
  }
  return false;
}

void FilesAhead::ReadElsewhere(const std::string& assetPath, const nlohmann::json& root) {
  for (size_t i = next_; i < queue_.size(); ++i)
    if (queue_[i] == assetPath) {
      queue_[i].clear();  // an empty path resolves to nothing: passed over
      QueueNamed(root);
      return;
    }
}

bool FilesAhead::Entry::Current(const std::string& fullPath) const {
  FileStamp now;
  return RegularStamp(fullPath, now) && now == stamp;
}

std::optional<JsonDoc> FilesAhead::Take(const std::string& fullPath) {
  auto it = docs_.find(fullPath);
  if (it == docs_.end()) return std::nullopt;
  Entry e = std::move(it->second);
  docs_.erase(it);
  if (!e.Current(fullPath)) return std::nullopt;
  if (e.doc.use_count() == 1) return std::move(*e.doc);
  return *e.doc;  // still shared with a build
}

std::shared_ptr<const JsonDoc> FilesAhead::Share(const std::string& fullPath) {
  auto it = docs_.find(fullPath);
  if (it == docs_.end()) return nullptr;
  if (!it->second.Current(fullPath)) {
    docs_.erase(it);
    return nullptr;
  }
  return it->second.doc;
}

void FilesAhead::Drop(const std::string& fullPath) { docs_.erase(fullPath); }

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
  if (!parent && position && rotation)
    if (std::unique_ptr<SceneBuild> copy = engine.TakeCopy(tmpl, *position, *rotation))
      return copy->LoadCopy(errors, options);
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

struct SceneBuildWork {
  SceneBuildWork(Engine& e, JsonDoc d, std::string p, int index)
      : engine(e), own(std::move(d)), path(std::move(p)), buildIndex(index) {}
  Engine& engine;
  JsonDoc own;                            // the scene's file as read for the build,
  std::shared_ptr<const JsonDoc> shared;  // or as read ahead, still held there
  const JsonDoc* doc = &own;
  std::string path;
  int buildIndex;
  bool ahead = false;           // built ahead of its load (a plain load builds in one go)
  std::unique_ptr<Scene> held;  // the scene until its load; a plain load's is loaded from the start
  Scene* scene = nullptr;
  std::vector<std::string> errors;
  std::vector<LogLine> logged;   // what a build ahead logged, for its load to log
  std::vector<FileRead> files;   // what a build ahead read
  std::vector<PendingFields> pending;  // a build ahead's components waiting for their fields
  // A copy's template (kept alive, so no other can take its address) and pose.
  std::shared_ptr<const Template> copyOf;
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  std::optional<Builder> builder;
  std::vector<Ref<Object>> roots;
  bool built = false;
};

namespace {

std::string SceneName(const JsonDoc& doc, const std::string& assetPath) {
  if (auto it = doc.root.find("name"); it != doc.root.end() && it->is_string()) return it->get<std::string>();
  return std::filesystem::path(assetPath).stem().string();
}

// Checks the scene's keys and queues its objects; `w.scene` is where its roots go.
void BeginBuild(SceneBuildWork& w) {
  const JsonDoc& doc = *w.doc;
  w.builder.emplace(w.engine, doc, w.errors, 0, w.scene, w.ahead ? &w.pending : nullptr);
  const JsonPath root;
  for (auto it = doc.root.begin(); it != doc.root.end(); ++it)
    if (it.key() != "name" && it.key() != "objects")
      w.errors.push_back(At(doc, root.Key(it.key()), "unknown scene key \"" + it.key() + "\""));
  auto objs = doc.root.find("objects");
  if (objs == doc.root.end() || !objs->is_array())
    w.errors.push_back(At(doc, root, "a scene needs a list \"objects\""));
  else
    w.builder->QueueRoots(*objs);
}

// What the work of a build ahead does outside its tree goes to the build: the files it reads,
// the lines it logs.
struct AheadScope {
  explicit AheadScope(SceneBuildWork& w) : outer(g_filesRead) {
    if (w.ahead) {
      g_filesRead = &w.files;
      hold.emplace(w.logged);
    }
  }
  ~AheadScope() { g_filesRead = outer; }
  std::vector<FileRead>* outer;
  std::optional<LogHold> hold;
};

// At the load that takes a build over: the lines its work logged, then its errors, as a plain load
// gives them.
void ReportHeld(SceneBuildWork& w, std::vector<std::string>* errors) {
  for (const LogLine& line : w.logged) Log::Write(line.level, line.text);
  w.logged.clear();
  if (errors)
    errors->insert(errors->end(), w.errors.begin(), w.errors.end());
  else
    for (auto& e : w.errors) Log::Error(e);
}

}  // namespace

SceneBuild::SceneBuild(std::unique_ptr<SceneBuildWork> work) : work_(std::move(work)) {}

SceneBuild::~SceneBuild() {
  SceneBuildWork& w = *work_;
  w.builder.reset();
  if (w.held) w.engine.FreeObjects(*w.held);
}

std::unique_ptr<SceneBuild> SceneBuild::Start(Engine& engine, const std::string& assetPath, int buildIndex) {
  auto w = std::make_unique<SceneBuildWork>(engine, JsonDoc{}, assetPath, buildIndex);
  w->ahead = true;
  {
    AheadScope scope(*w);
    // Shared with the files read ahead, whose count stays as it was until the load takes the build.
    const std::string full = engine.assets().Resolve(assetPath);
    if (!full.empty()) w->shared = engine.filesAhead().Share(full);
    if (w->shared) {
      NoteRead(assetPath, full);
      w->doc = w->shared.get();
    } else {
      std::vector<std::string> errors;
      if (!ReadDoc(engine.assets(), assetPath, w->own, errors)) return nullptr;  // the plain load says why
    }
    if (!w->doc->root.is_object()) return nullptr;
  }
  w->held = std::make_unique<Scene>(SceneName(*w->doc, assetPath), buildIndex, assetPath);
  w->scene = w->held.get();
  BeginBuild(*w);
  w->builder->WaitForFiles(&engine.filesAhead());
  return std::make_unique<SceneBuild>(std::move(w));
}

std::unique_ptr<SceneBuild> SceneBuild::StartCopy(Engine& engine, std::shared_ptr<const Template> tmpl,
                                                  glm::vec3 position, glm::quat rotation) {
  if (!tmpl) return nullptr;
  auto w = std::make_unique<SceneBuildWork>(engine, JsonDoc{}, tmpl->doc().file, -1);
  w->ahead = true;
  w->doc = &tmpl->doc();
  w->copyOf = std::move(tmpl);
  w->position = position;
  w->rotation = rotation;
  w->held = std::make_unique<Scene>("Copy", -1, w->path);
  w->scene = w->held.get();
  w->builder.emplace(engine, *w->doc, w->errors, 0, w->scene, &w->pending);
  w->builder->QueueRoot(w->doc->root);
  return std::make_unique<SceneBuild>(std::move(w));
}

bool SceneBuild::Step(size_t amount) {
  SceneBuildWork& w = *work_;
  if (w.built) return true;
  Engine::BuildScope build(w.engine);
  AheadScope scope(w);
  if (w.builder->BuildQueued(amount, w.roots)) w.built = w.builder->ReadFields(amount);
  return w.built;
}

bool SceneBuild::Finish() {
  work_->builder->WaitForFiles(nullptr);
  return Step(SIZE_MAX);
}

bool SceneBuild::done() const { return work_->built; }
const std::string& SceneBuild::path() const { return work_->path; }
int SceneBuild::buildIndex() const { return work_->buildIndex; }
const Scene& SceneBuild::scene() const { return *work_->scene; }

bool SceneBuild::FilesUnchanged() const {
  for (const FileRead& f : work_->files)
    if (!f.Unchanged()) return false;
  return true;
}

void SceneBuild::ForgetChangedFiles() {
  for (const FileRead& f : work_->files)
    if (!f.Unchanged()) work_->engine.assets().Forget(f.assetPath);
}

Scene* SceneBuild::Load(std::vector<std::string>* errors, BuildOptions options) {
  SceneBuildWork& w = *work_;
  Finish();
  w.builder.reset();
  if (w.shared) w.engine.filesAhead().Drop(w.engine.assets().Resolve(w.path));  // read for this load
  Scene* scene = w.held ? &w.engine.AddScene(std::move(w.held)) : w.scene;
  ReportHeld(w, errors);
  if (options.activate) {
    // Creation hooks of the whole scene first, then enable hooks.
    for (auto& r : w.roots)
      if (Object* o = r.get()) w.engine.ActivateBuilt(*o);
  }
  return scene;
}

void SceneBuild::AnnounceBuilt() {
  SceneBuildWork& w = *work_;
  AheadScope scope(w);
  // By index: a hook may only read and ask for copies, but nothing it does may break the walk.
  std::function<void(Object&)> visit = [&](Object& o) {
    for (size_t i = 0; i < o.components().size(); ++i) o.components()[i]->OnBuiltAhead();
    for (size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i]);
  };
  for (size_t i = 0; i < w.scene->roots().size(); ++i) visit(*w.scene->roots()[i]);
}

bool SceneBuild::IsCopyOf(const Template& tmpl, glm::vec3 position, glm::quat rotation) const {
  const SceneBuildWork& w = *work_;
  return w.copyOf.get() == &tmpl && w.position == position && w.rotation == rotation;
}

Object* SceneBuild::LoadCopy(std::vector<std::string>* errors, BuildOptions options) {
  SceneBuildWork& w = *work_;
  Finish();
  w.builder.reset();
  Object* root = w.roots.empty() ? nullptr : w.roots.front().get();
  if (root) w.engine.MoveToScene(*root, w.engine.activeScene());
  ReportHeld(w, errors);
  if (!root) return nullptr;
  root->transform().SetLocalPosition(w.position);
  root->transform().SetLocalRotation(w.rotation);
  if (options.activate) w.engine.ActivateBuilt(*root);
  return root;
}

namespace {

Scene* LoadParsedScene(Engine& engine, JsonDoc doc, const std::string& assetPath, int buildIndex,
                       std::vector<std::string>* errors, BuildOptions options) {
  if (!doc.root.is_object()) {
    const std::string e = At(doc, JsonPath(), "a scene file is a JSON object");
    if (errors)
      errors->push_back(e);
    else
      Log::Error(e);
    return nullptr;
  }
  auto w = std::make_unique<SceneBuildWork>(engine, std::move(doc), assetPath, buildIndex);
  w->scene = &engine.CreateScene(SceneName(*w->doc, assetPath), buildIndex, assetPath);
  BeginBuild(*w);
  return SceneBuild(std::move(w)).Load(errors, options);
}

}  // namespace

Scene* LoadSceneAsset(Engine& engine, const std::string& assetPath, int buildIndex,
                      std::vector<std::string>* errors, BuildOptions options) {
  std::vector<std::string> local;
  JsonDoc doc;
  if (!ReadDoc(engine.assets(), assetPath, doc, errors ? *errors : local)) {
    for (auto& e : local) Log::Error(e);
    return nullptr;
  }
  return LoadParsedScene(engine, std::move(doc), assetPath, buildIndex, errors, options);
}

Scene* LoadSceneDoc(Engine& engine, const JsonDoc& doc, const std::string& assetPath, int buildIndex,
                    std::vector<std::string>* errors, BuildOptions options) {
  return LoadParsedScene(engine, doc, assetPath, buildIndex, errors, options);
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
