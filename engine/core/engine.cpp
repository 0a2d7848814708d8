#include "engine/core/engine.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <csignal>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/data/store.h"
#include "engine/math/random.h"

namespace eng {

Engine* Engine::current_ = nullptr;

namespace {

// The signal that asked the process to end, 0 while none has.
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int signal) { quitSignal = signal; }

}  // namespace

void Engine::QuitOnTerminationSignals() {
#ifndef __EMSCRIPTEN__
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal interrupts go on (a save's writes); the handler is a one-time one, so a
  // second signal finds the default action and ends the process.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
#endif
}

bool Engine::quitRequested() const { return quit_ || quitSignal != 0; }

struct Engine::RoutineSlot {
  Routine::Handle h;
  Ref<Component> owner;
  uint32_t generation = 1;
  bool alive = false;
  bool running = false;
  bool stopRequested = false;
  uint64_t lastStepFrame = 0;
  uint64_t lastStepPhysics = 0;
};

struct Engine::InvokeEntry {
  Ref<Component> owner;
  std::string method;
  double due;
  bool unscaled;
  bool cancelled = false;
};

struct Engine::TimedDestroy {
  Ref<Object> object;
  Ref<Component> component;
  double due;
};

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  current_ = this;
  std::string root = config_.assetRoot.empty() ? std::string(TRAPROAD_DEFAULT_ASSET_DIR) : config_.assetRoot;
  assets_ = std::make_unique<AssetDB>(root);
  filesAhead_ = std::make_unique<FilesAhead>();
  dataDir_ = config_.dataDir.empty() ? DefaultDataDir() : config_.dataDir;
  store_ = config_.scratch ? std::make_unique<KeyValueStore>(KeyValueStore::InMemory{})
                           : std::make_unique<KeyValueStore>(dataDir_);
  uint64_t seed = config_.seed;
  if (seed == 0) seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  random_ = std::make_unique<Random>(seed);
  persistent_ = std::make_unique<Scene>("Persistent", -1, "");
  persistent_->persistent_ = true;
}

Engine::~Engine() {
  if (const int signal = quitSignal)
    Log::Info(signal == SIGINT ? "SIGINT: the game ends as after a quit" : "SIGTERM: the game ends as after a quit");
  DropPrepared();
  copies_.clear();
  // Tear down scenes first so components can still reach modules in their destroy hooks.
  UnloadScenes();
  persistent_->unloading_ = true;
  std::vector<Ref<Object>> roots;
  for (auto& r : persistent_->roots_) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (Object* o = r.get()) DestroyImmediate(o);
  for (uint32_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].alive) FreeSlot(i);
  modules_.clear();
  if (current_ == this) current_ = nullptr;
}

Engine& Engine::Get() { return *current_; }
Engine* Engine::TryGet() { return current_; }
Random& Engine::random() { return *random_; }

// ---------------------------------------------------------------- scenes

Scene& Engine::CreateScene(std::string name, int buildIndex, std::string assetPath) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex, std::move(assetPath)));
  return *scenes_.back();
}

Scene& Engine::AddScene(std::unique_ptr<Scene> scene) {
  scenes_.push_back(std::move(scene));
  return *scenes_.back();
}

Scene& Engine::activeScene() {
  if (scenes_.empty()) CreateScene("Untitled");
  return *scenes_.back();
}

void Engine::LoadScene(int buildIndex) { pendingScene_ = buildIndex; }

void Engine::PrepareSceneLoad(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) return;
  DropPrepared();
  filesAhead_->Start(*assets_, buildScenes_[static_cast<size_t>(buildIndex)]);
  filesAheadFrom_ = frameIndex_ + 1;
  preparing_ = buildIndex;
}

// How much of a prepared scene one frame's end builds: objects in the first pass, fields and
// then components' checks in the second (SceneBuild::Step). A count, not a time, so what is built
// when never depends on the machine; the game scene takes about 60 frames of the loading screen's 90.
constexpr size_t kBuildAheadPerFrame = 16;

void Engine::PrepareNext() {
  // The build goes on beside the files read ahead, a part of the build and a file a frame: the
  // files are mostly the levels', read for the builds after the load (a record the scene names
  // that is not read yet is read by its build, and then not again here). The part comes first, so
  // a frame's build sees the files as they were when the frame began. Where the scene's files may
  // still be on their way (the sounds, in the browser), the build waits for them as its load would.
  // Once the scene is built its components may ask for copies (OnBuiltAhead), which the frames
  // after build the same way, one at a time in the order asked for; a finished copy's components
  // are told so too.
  SceneBuild* next = prepared_ && !prepared_->done() ? prepared_.get() : nullptr;
  for (size_t i = 0; !next && i < copies_.size(); ++i)
    if (!copies_[i].build->done()) next = copies_[i].build.get();
  if (next && (!sceneLoadGate_ || sceneLoadGate_()) && next->Step(kBuildAheadPerFrame)) next->AnnounceBuilt();
  if (!filesAhead_->done()) filesAhead_->ReadNext(*assets_);
  if (preparing_ >= 0 && !prepared_) {
    prepared_ = SceneBuild::Start(*this, buildScenes_[static_cast<size_t>(preparing_)], preparing_);
    if (!prepared_) preparing_ = -1;  // unreadable: the load reports it
  }
}

void Engine::DropPrepared() {
  preparing_ = -1;
  prepared_.reset();
  std::erase_if(copies_, [](const HeldCopy& c) { return c.forScene >= 0; });  // its load will not come
}

void Engine::PrepareCopy(std::shared_ptr<const Template> tmpl, glm::vec3 position, glm::quat rotation) {
  if (!tmpl) return;
  for (const HeldCopy& c : copies_)
    if (c.build->IsCopyOf(*tmpl, position, rotation)) return;  // one Instantiate takes one copy
  std::unique_ptr<SceneBuild> build = SceneBuild::StartCopy(*this, std::move(tmpl), position, rotation);
  copies_.push_back({std::move(build), prepared_ ? preparing_ : -1});
}

std::unique_ptr<SceneBuild> Engine::TakeCopy(const Template& tmpl, glm::vec3 position, glm::quat rotation) {
  for (auto it = copies_.begin(); it != copies_.end(); ++it) {
    if (!it->build->IsCopyOf(tmpl, position, rotation)) continue;
    std::unique_ptr<SceneBuild> build = std::move(it->build);
    copies_.erase(it);
    if (build->FilesUnchanged()) return build;
    build->ForgetChangedFiles();
    return nullptr;
  }
  return nullptr;
}

Scene* Engine::LoadSceneOrFail(int buildIndex) {
  if (Scene* s = LoadSceneNow(buildIndex)) return s;
  // Every scene is unloaded by now: without this one there is nothing left to run.
  const bool listed = buildIndex >= 0 && buildIndex < static_cast<int>(buildScenes_.size());
  Fail("The game cannot go on: the scene " +
       (listed ? buildScenes_[static_cast<size_t>(buildIndex)] : "with build index " + std::to_string(buildIndex)) +
       " did not load");
  return nullptr;
}

void Engine::Fail(const std::string& reason) {
  DropPrepared();
  copies_.clear();
  Log::Error(reason);
  if (failure_.empty()) failure_ = reason;
  quit_ = true;
}

Scene* Engine::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
    return nullptr;
  }
  return LoadSceneFileNow(buildScenes_[static_cast<size_t>(buildIndex)], buildIndex);
}

Scene* Engine::LoadSceneFileNow(const std::string& assetPath, int buildIndex) {
  for (auto& m : modules_) m->BeforeSceneChange();
  UnloadScenes();
  // The build made ahead stands for this load when it is of this scene and read the files as
  // they still are; otherwise it goes, and the load reads again what changed.
  std::unique_ptr<SceneBuild> ahead = std::move(prepared_);
  preparing_ = -1;
  if (ahead && (ahead->path() != assetPath || ahead->buildIndex() != buildIndex)) ahead.reset();
  if (ahead && !ahead->FilesUnchanged()) {
    ahead->ForgetChangedFiles();
    ahead.reset();
  }
  // Copies asked for by the scene built ahead are kept for its load (even a plain one: each copy
  // checks its own files); the others belonged to the scenes just unloaded.
  std::erase_if(copies_, [&](HeldCopy& c) {
    if (c.forScene < 0 || c.forScene != buildIndex) return true;
    c.forScene = -1;
    return false;
  });
  std::vector<std::string> errors;
  Scene* s = ahead ? ahead->Load(&errors) : LoadSceneAsset(*this, assetPath, buildIndex, &errors);
  for (auto& e : errors) Log::Error(e);
  return s;
}

void Engine::FreeObjects(Scene& s) {
  s.unloading_ = true;
  while (!s.roots_.empty()) DestroyImmediate(s.roots_.back().get());
}

void Engine::UnloadScenes() {
  // Free every non-persistent scene immediately, in reverse load order.
  while (!scenes_.empty()) {
    FreeObjects(*scenes_.back());
    scenes_.pop_back();
  }
}

void Engine::KeepAcrossLoads(Object& object) { MoveToScene(object, *persistent_); }

void Engine::MoveToScene(Object& object, Scene& scene) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == &scene) return;
  auto& from = root->scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == root; });
  if (it == from.end()) return;
  std::unique_ptr<Object> holder = std::move(*it);
  from.erase(it);
  root->SetSceneRecursive(&scene);
  scene.roots_.push_back(std::move(holder));
}

// ---------------------------------------------------------------- objects

Object& Engine::CreateObject(std::string name, Scene& scene) {
  auto o = std::unique_ptr<Object>(new Object(*this, scene, std::move(name)));
  Object& ref = *o;
  scene.roots_.push_back(std::move(o));
  return ref;
}

Object& Engine::CreateObject(std::string name, Transform* parent) {
  if (!parent) return CreateObject(std::move(name), activeScene());
  Scene& scene = *parent->object().scene();
  auto o = std::unique_ptr<Object>(new Object(*this, scene, std::move(name)));
  Object& ref = *o;
  ref.parent_ = &parent->object();
  parent->object().children_.push_back(std::move(o));
  return ref;
}

void Engine::Destroy(Object* o, float delay) {
  if (!o) return;
  if (delay > 0 && std::isfinite(delay)) {
    timedDestroys_.push_back({o, nullptr, time_.time + delay});
    return;
  }
  if (o->destroyRequested_) return;
  o->destroyRequested_ = true;
  destroyQueue_.emplace_back(o);
}

void Engine::Destroy(Component* c, float delay) {
  if (!c) return;
  if (delay > 0 && std::isfinite(delay)) {
    timedDestroys_.push_back({nullptr, c, time_.time + delay});
    return;
  }
  if (c->destroyRequested_) return;
  c->destroyRequested_ = true;
  componentDestroyQueue_.emplace_back(c);
}

void Engine::DestroyImmediate(Object* o) {
  if (!o) return;
  DestroyObjectNow(*o);
}

void Engine::DestroyImmediate(Component* c) {
  if (!c) return;
  DestroyComponentNow(*c);
}

// Disable and destroy hooks for a whole subtree, children first for destroy.
void Engine::SendDestroyHooks(Object& o) {
  const size_t first = hookComponents_.size();
  for (auto& c : o.components_) hookComponents_.emplace_back(c.get());
  const size_t last = hookComponents_.size();
  for (size_t i = first; i < last; ++i) {
    Component* c = hookComponents_[i].get();
    if (!c || c->destroyed_) continue;
    if (c->enableSent_) {
      c->enableSent_ = false;
      ComponentStoppedLive(*c);
      c->OnDisable();
    }
  }
  const size_t firstKid = hookObjects_.size();
  for (auto& ch : o.children_) hookObjects_.emplace_back(ch.get());
  const size_t lastKid = hookObjects_.size();
  for (size_t i = firstKid; i < lastKid; ++i)
    if (Object* ch = hookObjects_[i].get()) SendDestroyHooks(*ch);
  hookObjects_.resize(firstKid);
  for (size_t i = first; i < last; ++i) {
    Component* c = hookComponents_[i].get();
    if (!c || c->destroyed_) continue;
    StopAllRoutines(*c);
    CancelInvoke(*c, {});
    c->destroyed_ = true;
    if (c->created_) c->OnDestroy();
    ComponentStoppedLive(*c);
  }
  hookComponents_.resize(first);
}

void Engine::DestroyObjectNow(Object& o) {
  Ref<Object> ref(&o);
  SendDestroyHooks(o);
  Object* live = ref.get();
  if (!live) return;  // a hook already freed it
  auto& sib = live->parent_ ? live->parent_->children_ : live->scene_->roots_;
  auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == live; });
  if (it == sib.end()) return;
  std::unique_ptr<Object> holder = std::move(*it);
  sib.erase(it);
  holder.reset();  // frees the subtree; handles read as absent from here on
}

void Engine::DestroyComponentNow(Component& c) {
  Ref<Component> ref(&c);
  if (!c.destroyed_) {
    if (c.enableSent_) {
      c.enableSent_ = false;
      ComponentStoppedLive(c);
      c.OnDisable();
    }
    if (!ref) return;
    StopAllRoutines(c);
    CancelInvoke(c, {});
    c.destroyed_ = true;
    if (c.created_) c.OnDestroy();
    ComponentStoppedLive(c);
  }
  Component* live = ref.get();
  if (!live) return;
  auto& comps = live->object_->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == live; });
  if (it == comps.end()) return;
  std::unique_ptr<Component> holder = std::move(*it);
  comps.erase(it);
  uint16_t hooks = 0;
  for (auto& p : comps) hooks |= p->contactHooks_;
  live->object_->contactHooks_ = hooks;
}

void Engine::ForEachObject(bool includeInactive, const std::function<bool(Object&)>& visit) const {
  std::function<bool(Object&)> walk = [&](Object& o) {
    if (!includeInactive && !o.activeSelf_) return true;
    if (!visit(o)) return false;
    for (size_t i = 0; i < o.children_.size(); ++i)
      if (!walk(*o.children_[i])) return false;
    return true;
  };
  for (auto& s : scenes_)
    for (size_t i = 0; i < s->roots_.size(); ++i)
      if (!walk(*s->roots_[i])) return;
  for (size_t i = 0; i < persistent_->roots_.size(); ++i)
    if (!walk(*persistent_->roots_[i])) return;
}

Object* Engine::FindObjectByPath(std::string_view path) const {
  for (auto& s : scenes_)
    if (Object* o = s->FindByPath(path)) return o;
  return persistent_->FindByPath(path);
}

Object* Engine::FindObjectByName(std::string_view name) const {
  Object* found = nullptr;
  ForEachObject(false, [&](Object& o) {
    if (o.name() == name) found = &o;
    return found == nullptr;
  });
  return found;
}

void Engine::CollectBuilt(Object& o) {
  if (!o.activeSelf_) return;
  for (auto& c : o.components_) hookComponents_.emplace_back(c.get());
  for (auto& ch : o.children_) CollectBuilt(*ch);
}

void Engine::ActivateBuilt(Object& root) {
  if (!root.activeInHierarchy()) return;
  // Creation hooks of the whole tree first, then enable hooks, as a loaded scene expects.
  const size_t first = hookComponents_.size();
  CollectBuilt(root);
  const size_t last = hookComponents_.size();
  for (size_t i = first; i < last; ++i) {
    Component* c = hookComponents_[i].get();
    if (!c || c->destroyed_ || c->created_ || !c->object_->activeInHierarchy()) continue;
    c->created_ = true;
    c->OnCreate();
  }
  for (size_t i = first; i < last; ++i) {
    Component* c = hookComponents_[i].get();
    if (!c || c->destroyed_ || !c->enabled_ || c->enableSent_ || !c->object_->activeInHierarchy())
      continue;
    c->enableSent_ = true;
    c->OnEnable();
    if (hookComponents_[i]) ComponentBecameLive(*c);
  }
  hookComponents_.resize(first);
}

// ---------------------------------------------------------------- hook lists

void Engine::ComponentBecameLive(Component& c) {
  if (c.started_) {
    for (int l = 0; l < 3; ++l) {
      if (c.listIndex_[l] >= 0 || (c.hookUnused_ & (1 << l))) continue;
      c.listIndex_[l] = static_cast<int>(lists_[l].size());
      lists_[l].push_back(&c);
    }
  } else if (!c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
  }
}

void Engine::ComponentStoppedLive(Component& c) {
  for (int l = 0; l < 3; ++l) {
    int i = c.listIndex_[l];
    if (i < 0) continue;
    lists_[l][static_cast<size_t>(i)] = nullptr;
    c.listIndex_[l] = -1;
    listDirty_[l] = true;
  }
  if (walking_ == 0) CompactLists();
}

void Engine::CompactLists() {
  for (int l = 0; l < 3; ++l) {
    if (!listDirty_[l]) continue;
    auto& v = lists_[l];
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r) {
      if (!v[r]) continue;
      v[w] = v[r];
      v[w]->listIndex_[l] = static_cast<int>(w);
      ++w;
    }
    v.resize(w);
    listDirty_[l] = false;
  }
}

void Engine::RunHookList(int l) {
  ++walking_;
  auto& v = lists_[l];
  const size_t n = v.size();  // components that join during the walk wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = v[i];
    if (!c) continue;
    switch (l) {
      case 0: c->OnFrame(); break;
      case 1: c->OnPhysicsStep(); break;
      default: c->OnAfterFrame(); break;
    }
    // The base hook marks itself unused: stop calling it.
    if (v[i] == c && (c->hookUnused_ & (1 << l))) {
      v[i] = nullptr;
      c->listIndex_[l] = -1;
      listDirty_[l] = true;
    }
  }
  --walking_;
  if (walking_ == 0) CompactLists();
}

void Engine::RunStartQueue() {
  // Index walk: first-frame hooks may create components that start in this same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || c->destroyed_ || !c->enableSent_) continue;
    c->started_ = true;
    Ref<Component> ref(c);
    c->OnFirstFrame();
    if (ref && c->enableSent_) ComponentBecameLive(*c);
  }
  startQueue_.clear();
}

// ---------------------------------------------------------------- frame

void Engine::Step(float realDelta) {
  // A load left waiting by the gate goes first once its files are in, as the end of the frame
  // before would have done.
  if (sceneLoadWaiting_ && (!sceneLoadGate_ || sceneLoadGate_())) RunWaitingSceneLoad();
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  ++frameIndex_;
  time_.unscaledDeltaTime = realDelta;
  time_.deltaTime = realDelta * time_.timeScale;
  time_.unscaledTime += realDelta;
  time_.time += time_.deltaTime;

  for (auto& m : modules_) m->PollInput();

  accumulator_ += time_.deltaTime;
  int steps = 0;
  const double fixed = time_.fixedDeltaTime > 0 ? time_.fixedDeltaTime : 0.02;
  while (accumulator_ + 1e-9 >= fixed) {
    if (steps >= time_.maxPhysicsStepsPerFrame) {
      accumulator_ = 0;  // drop the time we cannot catch up
      break;
    }
    accumulator_ -= fixed;
    ++steps;
    ++physicsStepIndex_;
    time_.fixedTime += fixed;
    time_.inPhysicsStep = true;
    RunHookList(1);
    RunRoutines(WaitKind::PhysicsStep);
    for (auto& m : modules_) m->PhysicsStep(static_cast<float>(fixed));
    time_.inPhysicsStep = false;
  }

  RunStartQueue();
  RunHookList(0);
  RunRoutines(WaitKind::NextFrame);
  RunInvokes();
  for (auto& m : modules_) m->Update();
  RunHookList(2);
  for (auto& m : modules_) m->AfterFrame();
  for (auto& m : modules_) m->Render();
  EndOfFrame();
  ++time_.frameCount;
}

void Engine::EndOfFrame() {
  RunRoutines(WaitKind::EndOfFrame);
  for (auto& m : modules_) m->EndOfFrame();
  // Timed destructions that came due join the queue.
  for (size_t i = 0; i < timedDestroys_.size();) {
    if (time_.time + 1e-6 >= timedDestroys_[i].due) {
      TimedDestroy t = timedDestroys_[i];
      timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
      if (Object* o = t.object.get()) Destroy(o);
      if (Component* c = t.component.get()) Destroy(c);
    } else {
      ++i;
    }
  }
  ProcessDestroyQueue();
  // A frame that loads no scene reads the next file of a scene being prepared, or builds a part.
  if (pendingScene_ < 0 && frameIndex_ >= filesAheadFrom_) PrepareNext();
  if (pendingScene_ >= 0 && sceneLoadGate_ && !sceneLoadGate_()) {
    sceneLoadWaiting_ = true;
    return;
  }
  RunWaitingSceneLoad();
}

void Engine::RunWaitingSceneLoad() {
  sceneLoadWaiting_ = false;
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    pendingScene_ = -1;
    LoadSceneOrFail(index);
  }
}

void Engine::ProcessDestroyQueue() {
  // Destruction hooks may ask for more destruction: loop until the queues are empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Hooks queue more into the (swapped-in, emptied) queues while these are walked.
    destroyingComponents_.swap(componentDestroyQueue_);
    for (size_t i = 0; i < destroyingComponents_.size(); ++i)
      if (Component* c = destroyingComponents_[i].get()) DestroyComponentNow(*c);
    destroyingComponents_.clear();
    destroyingObjects_.swap(destroyQueue_);
    for (size_t i = 0; i < destroyingObjects_.size(); ++i)
      if (Object* o = destroyingObjects_[i].get()) DestroyObjectNow(*o);
    destroyingObjects_.clear();
  }
}

void Engine::SetPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  for (Component* c : FindAll<Component>(false)) c->OnPause(p);
}

void Engine::SetFocused(bool f) {
  if (f == focused_) return;
  focused_ = f;
  for (Component* c : FindAll<Component>(false)) c->OnFocus(f);
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (owner.destroyed_ || !owner.object_->activeInHierarchy()) {
    h.destroy();
    return {};
  }
  uint32_t index;
  if (!freeRoutines_.empty()) {
    index = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    index = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
    freeRoutines_.reserve(routines_.capacity());  // ending a routine never allocates
  }
  RoutineSlot& s = routines_[index];
  s.h = h;
  s.owner = &owner;
  s.alive = true;
  s.running = false;
  s.stopRequested = false;
  RoutineHandle handle{index, s.generation};
  ResumeSlot(index);
  return handle;
}

void Engine::ResumeSlot(uint32_t index) {
  RoutineSlot* s = &routines_[index];
  Routine::Handle h = s->h;
  s->running = true;
  s->lastStepFrame = frameIndex_;
  s->lastStepPhysics = physicsStepIndex_;
  h.resume();
  s = &routines_[index];  // the routine may have started others and grown the table
  s->running = false;
  if (h.done() || s->stopRequested) {
    FreeSlot(index);
    return;
  }
  WaitState& w = h.promise().wait;
  if (w.kind == WaitKind::Seconds) w.until += time_.time;
  else if (w.kind == WaitKind::RealSeconds) w.until += time_.unscaledTime;
}

void Engine::FreeSlot(uint32_t index) {
  RoutineSlot& s = routines_[index];
  if (!s.alive) return;
  Routine::Handle h = s.h;
  s.alive = false;
  s.h = {};
  s.owner.reset();
  if (++s.generation == 0) s.generation = 1;
  freeRoutines_.push_back(index);
  if (h) h.destroy();
}

void Engine::StopRoutine(RoutineHandle& handle) {
  if (handle.index < routines_.size()) {
    RoutineSlot& s = routines_[handle.index];
    if (s.alive && s.generation == handle.generation) {
      if (s.running) s.stopRequested = true;
      else FreeSlot(handle.index);
    }
  }
  handle = {};
}

void Engine::StopAllRoutines(const Component& owner) {
  for (uint32_t i = 0; i < routines_.size(); ++i) {
    RoutineSlot& s = routines_[i];
    if (!s.alive || s.owner.get() != &owner) continue;
    if (s.running) s.stopRequested = true;
    else FreeSlot(i);
  }
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
  if (handle.index >= routines_.size()) return false;
  const RoutineSlot& s = routines_[handle.index];
  return s.alive && s.generation == handle.generation && !s.stopRequested;
}

size_t Engine::routineCount() const { return routines_.size() - freeRoutines_.size(); }

void Engine::RunRoutines(WaitKind phase) {
  const uint32_t n = static_cast<uint32_t>(routines_.size());
  for (uint32_t i = 0; i < n; ++i) {
    RoutineSlot& s = routines_[i];
    if (!s.alive || s.running) continue;
    if (!s.owner) {  // the owner is gone
      FreeSlot(i);
      continue;
    }
    const WaitState& w = s.h.promise().wait;
    bool due = false;
    switch (phase) {
      case WaitKind::PhysicsStep:
        due = w.kind == WaitKind::PhysicsStep && s.lastStepPhysics < physicsStepIndex_;
        break;
      case WaitKind::EndOfFrame:
        due = w.kind == WaitKind::EndOfFrame;
        break;
      default:
        if (s.lastStepFrame >= frameIndex_) break;  // stepped this frame already
        switch (w.kind) {
          case WaitKind::NextFrame: due = true; break;
          case WaitKind::Seconds: due = time_.time + 1e-6 >= w.until; break;
          case WaitKind::RealSeconds: due = time_.unscaledTime + 1e-6 >= w.until; break;
          case WaitKind::Until: due = !w.condition || w.condition(); break;
          case WaitKind::Routine: due = !IsRoutineRunning(w.other); break;
          default: break;
        }
    }
    if (due && routines_[i].alive && !routines_[i].running) ResumeSlot(i);
  }
}

// ---------------------------------------------------------------- delayed calls

void Engine::Invoke(Component& owner, std::string_view method, float delay, bool unscaled) {
  if (!std::isfinite(delay) || delay < 0) delay = 0;
  double now = unscaled ? time_.unscaledTime : time_.time;
  invokes_.push_back({&owner, std::string(method), now + delay, unscaled});
}

void Engine::CancelInvoke(const Component& owner, std::string_view method) {
  for (auto& e : invokes_)
    if (e.owner.get() == &owner && (method.empty() || e.method == method)) e.cancelled = true;
}

bool Engine::IsInvoking(const Component& owner, std::string_view method) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner.get() == &owner && (method.empty() || e.method == method)) return true;
  return false;
}

void Engine::RunInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    InvokeEntry& e = invokes_[i];
    if (e.cancelled) continue;
    Component* c = e.owner.get();
    if (!c || c->destroyed_) {
      e.cancelled = true;
      continue;
    }
    double now = e.unscaled ? time_.unscaledTime : time_.time;
    if (now + 1e-6 < e.due) continue;
    e.cancelled = true;
    std::string method = e.method;  // the call may add invokes and move the vector
    const MethodInfo* m = c->type() ? c->type()->FindMethod(method) : nullptr;
    if (!m) {
      Log::Error("Invoke: " + c->typeName() + " has no method \"" + method + "\"");
      continue;
    }
    m->call(c, Value{});
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace eng
