#include "TriggerSystem/Actions/SceneObjectAction.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/walk_snapshots.h"
#include "engine/data/format.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace TriggerSystem {

namespace {
// Copies of the lists the walks below go over; their room is made at start-up.
eng::WalkSnapshots<eng::Ref<eng::Object>> objectWalks;
eng::WalkSnapshots<uint8_t> flagWalks;
}  // namespace

namespace {

// Copies spawned and fired inside copies' firings, nested.
int spawnDepth = 0;

// Whether a component is of the behaviour kind whose switch the action may set: colliders,
// bodies, mesh and trail renderers and particle systems are not.
bool IsBehaviour(eng::Component& c) {
  return !dynamic_cast<eng::Collider*>(&c) && !dynamic_cast<eng::Collider2D*>(&c) &&
         !dynamic_cast<eng::Rigidbody*>(&c) && !dynamic_cast<eng::Rigidbody2D*>(&c) &&
         !dynamic_cast<eng::MeshRenderer*>(&c) && !dynamic_cast<eng::TrailRenderer*>(&c) &&
         !dynamic_cast<eng::ParticleSystem*>(&c);
}

}  // namespace

void SceneObjectAction::Reflect(eng::TypeBuilder<SceneObjectAction>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Actions/Scene Object Action");
  t.Field("actionType", &SceneObjectAction::actionType);
  t.Field("targetObjects", &SceneObjectAction::targetObjects);
  t.Field("componentToToggle", &SceneObjectAction::componentToToggle);
  t.Field("templateToSpawn", &SceneObjectAction::templateToSpawn);
  t.Field("spawnPoint", &SceneObjectAction::spawnPoint);
  t.Field("newParent", &SceneObjectAction::newParent);
  t.Field("worldPositionStays", &SceneObjectAction::worldPositionStays);
  t.Field("destroyDelay", &SceneObjectAction::destroyDelay);
  t.Method("AddTarget", &SceneObjectAction::AddTarget);
  t.Getter("originalActiveStateCount",
           [](const SceneObjectAction& a) { return static_cast<int>(a.originalActiveStates_.size()); });
  t.Getter("spawnedCount", [](const SceneObjectAction& a) {
    return static_cast<int>(std::count_if(a.spawnedObjects_.begin(), a.spawnedObjects_.end(),
                                          [](const eng::Ref<eng::Object>& o) { return bool(o); }));
  });
}

void SceneObjectAction::OnFirstFrame() {
  SetUp();
  if (actionType == SceneObjectActionType::Instantiate) {
    spawnedObjects_.reserve(4);
    if (!IsTriggered()) MakeSpare();  // one that fired before its first frame spawned already
  }
  TriggerableBase::OnFirstFrame();
}

namespace {
bool HasTrapParts(const eng::Object& o) {
  if (o.GetComponent<TriggerableBase>()) return true;
  for (const auto& child : o.children())
    if (HasTrapParts(*child)) return true;
  return false;
}
}  // namespace

void SceneObjectAction::MakeSpare() {
  if (spare_ || !templateToSpawn) return;
  eng::Object* copy = eng::Instantiate(engine(), *templateToSpawn, std::nullopt, std::nullopt, nullptr, nullptr,
                                       eng::BuildOptions{.activate = false});
  if (!copy) return;
  eng::Engine::BuildScope quiet(engine());  // closed without hooks: none have run
  copy->SetActive(false);
  // A copy with trap parts is left to be made when it is spawned: its parts may act on
  // being made (build further copies, fire at once).
  if (HasTrapParts(*copy)) {
    engine().Destroy(copy);
    return;
  }
  spare_ = copy;
  spareOf_ = templateToSpawn.get();
}

eng::Object* SceneObjectAction::TakeSpare(glm::vec3 position, glm::quat rotation) {
  eng::Object* copy = spare_.get();
  spare_.reset();
  if (!copy) return nullptr;
  if (spareOf_ != templateToSpawn.get() || copy->destroyRequested()) {  // the template was changed
    engine().Destroy(copy);
    return nullptr;
  }
  {
    eng::Engine::BuildScope quiet(engine());
    copy->transform().SetLocalPosition(position);
    copy->transform().SetLocalRotation(rotation);
    copy->SetActive(true);
  }
  engine().ActivateBuilt(*copy);  // creation, then enable hooks: as an instantiation runs them
  return copy;
}

void SceneObjectAction::DropSpare() {
  if (eng::Object* copy = spare_.get()) engine().Destroy(copy);
  spare_.reset();
}

void SceneObjectAction::SetUp() {
  if (setUp_) return;
  setUp_ = true;
  SaveOriginalStates();
}

void SceneObjectAction::SaveOriginalStates() {
  originalActiveStates_.assign(targetObjects.size(), false);
  for (size_t i = 0; i < targetObjects.size(); ++i)
    if (const eng::Object* o = targetObjects[i].get()) originalActiveStates_[i] = o->activeSelf();
}

void SceneObjectAction::AddTarget(eng::Object* obj) {
  if (!obj) return;
  const eng::Ref<eng::Object> ref(obj);
  if (std::find(targetObjects.begin(), targetObjects.end(), ref) != targetObjects.end()) return;
  // Keep the flags position for position with the list (a list edited elsewhere is padded).
  originalActiveStates_.resize(targetObjects.size(), false);
  targetObjects.push_back(ref);
  originalActiveStates_.push_back(obj->activeSelf());
}

void SceneObjectAction::PerformTriggerAction(TriggerEventData& data) {
  SetUp();
  eng::Ref<SceneObjectAction> self(this);
  // A copy: activation hooks of the objects may change the list.
  const auto walk = objectWalks.Take(targetObjects);
  switch (actionType) {
    case SceneObjectActionType::Activate:
    case SceneObjectActionType::Deactivate:
    case SceneObjectActionType::Toggle:
      for (size_t i = 0; i < walk.size(); ++i) {
        eng::Object* o = walk[i].get();
        if (!o) continue;
        const bool active = actionType == SceneObjectActionType::Activate     ? true
                            : actionType == SceneObjectActionType::Deactivate ? false
                                                                               : !o->activeSelf();
        o->SetActive(active);
        if (!self) return;
      }
      break;
    case SceneObjectActionType::Destroy:
      for (size_t i = 0; i < walk.size(); ++i)
        if (eng::Object* o = walk[i].get()) engine().Destroy(o, destroyDelay > 0 ? destroyDelay : 0);
      targetObjects.clear();
      originalActiveStates_.clear();
      break;
    case SceneObjectActionType::Instantiate: SpawnTemplate(data); break;
    case SceneObjectActionType::SetParent: {
      eng::Object* parent = newParent.get();
      for (size_t i = 0; i < walk.size(); ++i) {
        eng::Object* o = walk[i].get();
        if (!o) continue;
        o->transform().SetParent(parent ? &parent->transform() : nullptr, worldPositionStays);
        if (!self) return;
      }
      break;
    }
    case SceneObjectActionType::EnableComponent: SwitchComponents(true); break;
    case SceneObjectActionType::DisableComponent: SwitchComponents(false); break;
  }
}

void SceneObjectAction::SpawnTemplate(TriggerEventData& data) {
  if (!templateToSpawn) return;
  const eng::Object* at = spawnPoint.get();
  const eng::Transform& from = at ? at->transform() : transform();
  if (spawnDepth >= kMaxSpawnDepth) {
    eng::Log::Error(eng::Format("SceneObjectAction \"{0}\": copies of \"{1}\" fire further copies more than {2} deep; "
                                "the chain is cut off here",
                                object().path(), templateToSpawn->assetPath(), kMaxSpawnDepth));
    return;
  }
  eng::Object* copy = TakeSpare(from.position(), from.rotation());
  if (!copy) copy = eng::Instantiate(engine(), *templateToSpawn, from.position(), from.rotation());
  if (!copy) return;
  spawnedObjects_.emplace_back(copy);
  ITriggerTarget* target = copy->GetComponent<ITriggerTarget>();
  if (!target) return;
  data.customData = eng::Ref<eng::Object>(copy);
  ++spawnDepth;
  target->OnTriggered(data);
  --spawnDepth;
}

void SceneObjectAction::SwitchComponents(bool enabled) {
  const eng::TypeInfo* type = eng::Registry::Get().Find(componentToToggle);
  if (!type) return;
  eng::Ref<SceneObjectAction> self(this);
  const auto walk = objectWalks.Take(targetObjects);
  for (size_t i = 0; i < walk.size(); ++i) {
    eng::Object* o = walk[i].get();
    if (!o) continue;
    for (const auto& c : o->components()) {
      if (!c->type() || !c->type()->IsA(*type) || c->destroyRequested()) continue;
      if (IsBehaviour(*c)) c->SetEnabled(enabled);
      break;
    }
    if (!self) return;
  }
}

void SceneObjectAction::OnDestroy() {
  // The copies stand at the top of the scene but belong to this action, and with it to the tree
  // it is part of (a level): they go when it goes.
  RemoveSpawned();
  DropSpare();
  TriggerableBase::OnDestroy();
}

void SceneObjectAction::RemoveSpawned() {
  for (const auto& ref : spawnedObjects_)
    if (eng::Object* copy = ref.get()) engine().Destroy(copy);
  spawnedObjects_.clear();
}

void SceneObjectAction::PerformResetAction() {
  SetUp();
  eng::Ref<SceneObjectAction> self(this);
  const auto walk = objectWalks.Take(targetObjects);
  const auto flags = flagWalks.Take(originalActiveStates_);
  for (size_t i = 0; i < walk.size() && i < flags.size(); ++i) {
    if (eng::Object* o = walk[i].get()) o->SetActive(flags[i]);
    if (!self) return;
  }
  RemoveSpawned();
}

}  // namespace TriggerSystem
