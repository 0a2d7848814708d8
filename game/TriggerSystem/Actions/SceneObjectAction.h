#pragma once
// The action that works on a list of scene objects: when fired it activates, deactivates or
// toggles them, destroys them, spawns a copy of a template (and fires the copy when it is a
// trigger target itself), moves them under a new parent, or switches one of their components on
// or off. Its reset puts the recorded active flags back and removes what it spawned.
//
// What a firing does, by actionType (every kind walks targetObjects in order and passes over
// empty entries and objects that are gone):
//   Activate / Deactivate  set each object's own active flag on / off
//   Toggle                 flip each object's own active flag
//   Destroy                destroy each object (after destroyDelay game seconds when above 0,
//                          else at the end of the frame), then empty the target list
//   Instantiate            spawn templateToSpawn at the world position and rotation of
//                          spawnPoint (or of this action's object), at the scene's top level;
//                          when the copy's own object carries a trigger target, the firing's
//                          record gets the copy in customData and the copy's first target is
//                          fired with it at once; the copies belong to the action and are
//                          destroyed with it (and so with the level it is part of)
//   SetParent              put each object under newParent (none: the scene's top level),
//                          keeping its world placement with worldPositionStays, else its local
//                          one; an object is never put under itself or its own children
//   EnableComponent /      switch on / off, on each object, its first component of the
//   DisableComponent       registered type named componentToToggle, when that component is a
//                          behaviour: anything but colliders, bodies, mesh and trail renderers
//                          and particle systems (which are left alone)
//
// The own active flags (not those inherited from parents) of the target objects are recorded on
// the first frame, before a start firing; a firing or reset that comes earlier (a spawned copy is
// fired before its first frame) records them first. AddTarget appends an object and records its
// flag. A reset sets each recorded object back to its flag and destroys, at the end of the frame,
// every copy spawned since the last reset; it does not undo Destroy, SetParent or the component
// switches.
//
// Spawned copies that fire copies of their own nest inside one firing; past a depth of
// kMaxSpawnDepth such a chain is cut off with an error naming the template.
#include <memory>
#include <string>
#include <vector>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/data/loader.h"

namespace TriggerSystem {

enum class SceneObjectActionType {
  Activate = 0,
  Deactivate = 1,
  Toggle = 2,
  Destroy = 3,
  Instantiate = 4,
  SetParent = 5,
  EnableComponent = 6,
  DisableComponent = 7,
};

class SceneObjectAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<SceneObjectAction>& t);

  static constexpr int kMaxSpawnDepth = 16;

  // Appends a live object that is not in the list yet and records its own active flag.
  void AddTarget(eng::Object* obj);

  // Recorded own active flags, position for position with targetObjects.
  const std::vector<bool>& originalActiveStates() const { return originalActiveStates_; }
  // Copies spawned since the last reset (entries of destroyed copies read as empty).
  const std::vector<eng::Ref<eng::Object>>& spawnedObjects() const { return spawnedObjects_; }

  // ---- designer settings ----
  SceneObjectActionType actionType = SceneObjectActionType::Activate;
  std::vector<eng::Ref<eng::Object>> targetObjects;
  std::string componentToToggle;
  std::shared_ptr<eng::Template> templateToSpawn;
  eng::Ref<eng::Object> spawnPoint;  // empty: this action's object
  eng::Ref<eng::Object> newParent;   // empty: the scene's top level
  bool worldPositionStays = true;
  float destroyDelay = 0;

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  // Records the flags once, at the first frame or at an earlier firing or reset.
  void SetUp();
  void SaveOriginalStates();
  void SpawnTemplate(TriggerEventData& data);
  void SwitchComponents(bool enabled);
  // Destroys the copies spawned since the last reset (at the end of the frame).
  void RemoveSpawned();
  // With the level, a copy of a plain template (one without trap parts of its own) is built
  // ahead, closed and without its hooks run, so that the first spawn during play only places
  // and starts it. A copy spawned from it is the same as one instantiated then.
  void MakeSpare();
  eng::Object* TakeSpare(glm::vec3 position, glm::quat rotation);
  void DropSpare();

  bool setUp_ = false;
  std::vector<bool> originalActiveStates_;
  std::vector<eng::Ref<eng::Object>> spawnedObjects_;
  eng::Ref<eng::Object> spare_;
  const eng::Template* spareOf_ = nullptr;  // the template the spare was built from
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::SceneObjectActionType,
         {TriggerSystem::SceneObjectActionType::Activate, "Activate"},
         {TriggerSystem::SceneObjectActionType::Deactivate, "Deactivate"},
         {TriggerSystem::SceneObjectActionType::Toggle, "Toggle"},
         {TriggerSystem::SceneObjectActionType::Destroy, "Destroy"},
         {TriggerSystem::SceneObjectActionType::Instantiate, "Instantiate"},
         {TriggerSystem::SceneObjectActionType::SetParent, "SetParent"},
         {TriggerSystem::SceneObjectActionType::EnableComponent, "EnableComponent"},
         {TriggerSystem::SceneObjectActionType::DisableComponent, "DisableComponent"});
