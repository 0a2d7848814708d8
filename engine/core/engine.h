#pragma once
// The engine: scenes, objects, the frame loop, routines and the modules (physics, sound,
// rendering, input, tweens...) that plug into the loop.
//
// One frame (Step), in order:
//   1. modules: PollInput
//   2. physics steps (accumulated scaled time, at most maxPhysicsStepsPerFrame): for each step,
//      OnPhysicsStep hooks, routines waiting for a physics step, then modules: PhysicsStep
//      (world step and contact delivery)
//   3. OnFirstFrame of components that have not had it
//   4. OnFrame hooks
//   5. routines and delayed calls
//   6. modules: Update (tweens, advertising callbacks, sound bookkeeping)
//   7. OnAfterFrame hooks
//   8. modules: AfterFrame, then Render
//   9. end of frame: routines waiting for it, timed destructions, the destroy queue, then (in a
//      frame that loads no scene) the next file of a scene being prepared, or once they are read
//      the next part of its build (once it is built, of a copy asked for ahead), then a pending
//      scene load
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"

namespace eng {

class FilesAhead;
class KeyValueStore;
class SceneBuild;
class Random;
class Template;

// A piece of the platform that runs at fixed points of the frame.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void PollInput() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void Update() {}
  virtual void AfterFrame() {}
  virtual void Render() {}
  virtual void EndOfFrame() {}
  // Called right before a scene load replaces the loaded scenes.
  virtual void BeforeSceneChange() {}
};

struct EngineConfig {
  std::string assetRoot;  // empty: the built-in default
  std::string dataDir;    // empty: the user's data folder
  uint64_t seed = 0;      // 0: seeded from the clock
  // An engine for passing work that must leave the player's files alone: its store lives in
  // memory only (dataDir is not read or written).
  bool scratch = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;

  // The engine of this thread; Get() must only be called while one exists.
  static Engine& Get();
  static Engine* TryGet();

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  AssetDB& assets() { return *assets_; }
  KeyValueStore& store() { return *store_; }
  const std::string& dataDir() const { return dataDir_; }
  Random& random();

  // Modules run in the order added. The engine owns them.
  template <class M>
  M& AddModule(std::unique_ptr<M> m) {
    M& ref = *m;
    modules_.push_back(std::move(m));
    return ref;
  }
  template <class M>
  M* GetModule() const {
    for (auto& m : modules_)
      if (auto* t = dynamic_cast<M*>(m.get())) return t;
    return nullptr;
  }

  // ---- scenes ----
  void SetBuildScenes(std::vector<std::string> assetPaths) { buildScenes_ = std::move(assetPaths); }
  const std::vector<std::string>& buildScenes() const { return buildScenes_; }
  // Asks for a single-mode load at the end of this frame (the last request wins). The scenes
  // before it are gone by then, so a scene that does not load ends the run (Fail).
  void LoadScene(int buildIndex);
  // Loads at once (start-up and tests). Returns the scene or null (errors are logged).
  Scene* LoadSceneNow(int buildIndex);
  // LoadSceneNow, and Fail when the scene does not load (the scene loads of a run).
  Scene* LoadSceneOrFail(int buildIndex);
  Scene* LoadSceneFileNow(const std::string& assetPath, int buildIndex = -1);
  bool sceneLoadPending() const { return pendingScene_ >= 0; }
  // Where a scene's files may still be on their way (the browser fetches the bulk of the game's
  // data while the loading scene shows), the end of a frame asks `ready` before a pending load
  // and, while it says no, leaves the load waiting. The driver then holds the frames until the
  // files are in; the next Step runs the waiting load first, so the frames that follow are the
  // same as where the files were there from the start.
  void SetSceneLoadGate(std::function<bool()> ready) { sceneLoadGate_ = std::move(ready); }
  bool sceneLoadWaiting() const { return sceneLoadWaiting_; }
  // Reads the files of the scene of `buildIndex` ahead of its load: its file, then the JSON files
  // it names (and those they name), one at the end of each frame that loads no scene from the next
  // frame on (the frame that asks stays as light as it was: a first frame is drawn at once), so
  // the load and the first builds after it find them parsed (engine/data/loader.h, FilesAhead). A
  // loading screen asks for it when it begins; the load goes ahead when asked for, whatever is
  // read by then. Once the files are read, the end of each such frame builds a few more objects
  // or components of the scene (engine/data/loader.h, SceneBuild) into a scene held apart (not in
  // scenes(), found by no search, no hooks); its load takes it over when every file it read is
  // unchanged, finishing what is left, and runs the hooks as a plain load does. A load of another
  // scene, a new preparation, a failure or the engine's end frees it, with no hooks.
  void PrepareSceneLoad(int buildIndex);
  FilesAhead& filesAhead() { return *filesAhead_; }
  // The scene being built ahead, or null (none asked for, its files still being read, or taken
  // by its load).
  const SceneBuild* preparedBuild() const { return prepared_.get(); }
  // Builds a copy of `tmpl` ahead, for an Instantiate of it at `position` and `rotation` with no
  // parent (a component of a scene built ahead asks for it from OnBuiltAhead). Once no scene is
  // being built ahead, the end of each frame that loads no scene builds a part of it, as it builds
  // a prepared scene, into a scene held apart; that Instantiate takes it over when the files it
  // read are unchanged (SceneBuild::LoadCopy), finishing what is left. A copy asked for while a
  // scene is prepared waits for that scene's load; a scene load after that, a failure or the
  // engine's end frees it unused, with no hooks.
  void PrepareCopy(std::shared_ptr<const Template> tmpl, glm::vec3 position, glm::quat rotation);
  // The copy held for that Instantiate, taken out; null when none is, or when a file it read has
  // changed since (the copy is then freed and the assets made from that file forgotten).
  std::unique_ptr<SceneBuild> TakeCopy(const Template& tmpl, glm::vec3 position, glm::quat rotation);
  // The copies being built or held, in the order asked for.
  size_t copiesHeld() const { return copies_.size(); }
  const SceneBuild& heldCopy(size_t index) const { return *copies_[index].build; }
  // Loaded scenes in load order; the persistent scene is not among them.
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene& persistentScene() { return *persistent_; }
  Scene& activeScene();  // the newest loaded scene (one is made if none is loaded)
  Scene& CreateScene(std::string name, int buildIndex = -1, std::string assetPath = "");
  // Makes a scene built apart (SceneBuild) the newest loaded scene.
  Scene& AddScene(std::unique_ptr<Scene> scene);
  // Frees every root of `scene` at once (marked unloading); a scene never loaded frees its objects
  // with no hooks, as none of them ran any.
  void FreeObjects(Scene& scene);
  // Moves a root object (or the root of its tree) to the persistent scene.
  void KeepAcrossLoads(Object& object);
  // Moves a root object (or the root of its tree) to the end of `scene`'s roots.
  void MoveToScene(Object& object, Scene& scene);

  // ---- objects ----
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  // A new root object of `scene` (a scene being built apart from the loaded ones).
  Object& CreateObject(std::string name, Scene& scene);
  // Destruction at the end of the frame (or after `delay` seconds of scaled time).
  void Destroy(Object* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  void DestroyImmediate(Object* object);
  void DestroyImmediate(Component* component);

  // The first component of type T on an active object, across loaded scenes then the
  // persistent scene, in hierarchy order.
  template <class T>
  T* FindFirst() const {
    T* found = nullptr;
    ForEachObject(false, [&](Object& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject(includeInactive, [&](Object& o) {
      o.GetComponents(out);
      return true;
    });
    return out;
  }
  // Object by scene path ("Canvas/MainPanel/Play") in any loaded scene, or null.
  Object* FindObjectByPath(std::string_view path) const;
  Object* FindObjectByName(std::string_view name) const;
  // Visits objects in hierarchy order; the visitor returns false to stop.
  void ForEachObject(bool includeInactive, const std::function<bool(Object&)>& visit) const;

  // The main camera slot (set by the rendering module's camera component).
  Ref<Component> mainCamera;

  // ---- frame loop ----
  // Runs one frame with `realDelta` seconds of real time since the previous frame.
  void Step(float realDelta);
  // Quit() was called, or the process was asked to end by a signal (QuitOnTerminationSignals).
  bool quitRequested() const;
  void Quit() { quit_ = true; }
  // Ends the run because the game cannot go on (a scene it switched to did not load): logs
  // `reason` as an error and quits; the program then exits with a failure status.
  void Fail(const std::string& reason);
  // Why the run failed; empty while it has not.
  const std::string& failure() const { return failure_; }
  // From now on SIGTERM and SIGINT end the run as Quit does: the frame loop stops before its next
  // frame and the game is torn down as after a quit, with the saves of its destroy hooks. A second
  // signal while the game ends ends the process at once. Nothing on the browser build.
  static void QuitOnTerminationSignals();
  void SetPaused(bool paused);
  void SetFocused(bool focused);

  // ---- routines ----
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines(const Component& owner);
  bool IsRoutineRunning(RoutineHandle handle) const;
  size_t routineCount() const;

  // Delayed calls of registered methods by name.
  void Invoke(Component& owner, std::string_view method, float delay, bool unscaled);
  void CancelInvoke(const Component& owner, std::string_view method);
  bool IsInvoking(const Component& owner, std::string_view method) const;

  // ---- building object trees (scene and template builders, copies) ----
  // While a BuildScope is open, objects made and components added run no hooks; the builder
  // then fills in their fields and calls ActivateBuilt on the root, which runs the creation and
  // enable hooks over the subtree (depth-first, after all of its objects and fields exist).
  // Scopes nest.
  struct BuildScope {
    explicit BuildScope(Engine& e) : e(e) { ++e.building_; }
    ~BuildScope() { --e.building_; }
    Engine& e;
  };
  void ActivateBuilt(Object& root);

 private:
  friend class Object;
  friend class Component;
  struct RoutineSlot;
  struct InvokeEntry;
  struct TimedDestroy;

  // Lifecycle bookkeeping of Object and Component: a component joins or leaves the hook lists
  // as it becomes live (enabled on an active object) or stops being so.
  void ComponentBecameLive(Component& c);
  void ComponentStoppedLive(Component& c);
  bool buildingObjects() const { return building_ > 0; }

  void RunStartQueue();
  void RunHookList(int list);
  void RunRoutines(WaitKind phase);
  void RunInvokes();
  void ResumeSlot(uint32_t index);
  void FreeSlot(uint32_t index);
  void EndOfFrame();
  void ProcessDestroyQueue();
  void DestroyObjectNow(Object& o);
  void DestroyComponentNow(Component& c);
  void SendDestroyHooks(Object& o);
  void CollectBuilt(Object& o);
  void UnloadScenes();
  void CompactLists();

  static Engine* current_;
  EngineConfig config_;
  TimeState time_;
  std::string dataDir_;
  std::unique_ptr<AssetDB> assets_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Random> random_;
  std::vector<std::unique_ptr<EngineModule>> modules_;

  std::vector<std::string> buildScenes_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  int pendingScene_ = -1;
  void RunWaitingSceneLoad();
  std::function<bool()> sceneLoadGate_;
  bool sceneLoadWaiting_ = false;
  std::unique_ptr<FilesAhead> filesAhead_;
  uint64_t filesAheadFrom_ = 0;  // the first frame whose end reads ahead
  int preparing_ = -1;           // the build index being prepared, -1 for none
  std::unique_ptr<SceneBuild> prepared_;
  struct HeldCopy {
    std::unique_ptr<SceneBuild> build;
    int forScene;  // the build index of the prepared scene whose load it waits for, -1 once loaded
  };
  std::vector<HeldCopy> copies_;
  void PrepareNext();
  void DropPrepared();

  // Live components per hook (0 frame, 1 physics step, 2 after frame); null entries are
  // compacted after each walk.
  std::vector<Component*> lists_[3];
  bool listDirty_[3] = {false, false, false};
  int walking_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  // Kept scratch lists, so building and destroying objects allocates nothing of its own once
  // warm. Hooks may build or destroy more (nested walks stack their snapshots on the same list,
  // each taking back its own part when done): entries are read by index.
  std::vector<Ref<Object>> destroyingObjects_;
  std::vector<Ref<Component>> destroyingComponents_;
  std::vector<Ref<Component>> hookComponents_;  // snapshots for destroy and activation hooks
  std::vector<Ref<Object>> hookObjects_;

  std::vector<RoutineSlot> routines_;
  std::vector<uint32_t> freeRoutines_;
  std::vector<InvokeEntry> invokes_;
  uint64_t physicsStepIndex_ = 0;
  uint64_t frameIndex_ = 0;  // counts Step calls; a routine steps at most once per frame pass
  double accumulator_ = 0;
  int building_ = 0;
  bool quit_ = false;
  std::string failure_;
  bool paused_ = false;
  bool focused_ = true;
};

// Shorthands for code that runs inside the engine.
inline TimeState& Time() { return Engine::Get().time(); }

}  // namespace eng
