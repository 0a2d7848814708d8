#pragma once
// How the game reaches its managers: one slot per class holds the adopted instance, and the
// class's lookup rules say what happens when it holds none. Every manager (and every component
// reached through a static "last one made") keeps an InstanceSlot and nothing else of its own.
//
//   Instance()  the held instance when it is live; else, with `search`, the first active one of
//               the loaded scenes that is not being destroyed (it is held from then on); else,
//               with `create`, one added to a new object named `objectName` (null: the class's
//               registered name, else its C++ name) in the active scene, whose creation step
//               adopts it; else null.
//               Null as well when no engine exists.
//   Adopt(self) the creation step: self becomes the instance, unless another live one is held,
//               in which case self's whole object is destroyed and Adopt says false. With
//               `newestWins` self always becomes the instance and nothing is destroyed. With
//               `keepAcrossLoads` the adopted instance's object tree moves to the persistent
//               scene.
//   Release(self) the destruction step of a manager that empties its slot as it goes.
//
// "Live" means the component exists and neither it nor its object has been asked to be
// destroyed: a manager on its way out at the end of the frame is already absent, so a newcomer
// of the same frame takes its place instead of removing itself. Holds() and Release() compare
// identity only, so a manager being destroyed still knows it was the instance.
//
// It lives with the game, not the engine: the engine gives the parts (weak handles, the scene
// search, the persistent scene) and leaves to the game which of its components are single.
//
// The slot holds a weak handle: an instance freed with its scene reads as absent, and the next
// Instance() looks again. The slots are main-thread state, as the engine is; the single-instance
// base adds its own lock around the search (game/Singleton.h).
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/type_name.h"

struct InstanceRules {
  bool search = false;               // look through the loaded scenes when none is held
  bool create = false;               // make one when none is held or found
  bool keepAcrossLoads = false;      // the adopted instance outlives scene loads
  bool newestWins = false;           // a later instance replaces the held one
  const char* objectName = nullptr;  // the made object's name; null: the registered type name
};

template <class T>
class InstanceSlot {
 public:
  explicit constexpr InstanceSlot(InstanceRules rules) : rules_(rules) {}
  InstanceSlot(const InstanceSlot&) = delete;
  InstanceSlot& operator=(const InstanceSlot&) = delete;

  const InstanceRules& rules() const { return rules_; }

  // The held instance when it is live; no search, nothing made.
  T* Held() const {
    T* held = held_.get();
    return held && !held->destroyRequested() ? held : nullptr;
  }

  T* Instance() {
    if (T* held = Held()) return held;
    return Resolve();
  }

  // The search and creation of Instance(), without first looking at what is held.
  T* Resolve() {
    eng::Engine* engine = eng::Engine::TryGet();
    if (!engine) return nullptr;
    if (rules_.search) {
      for (T* found : engine->FindAll<T>())
        if (!found->destroyRequested()) {
          held_ = found;
          return found;
        }
    }
    if (!rules_.create) return nullptr;
    eng::Object& holder = engine->CreateObject(ObjectName());
    T* made = holder.AddComponent<T>();  // its creation step adopts it
    if (!Held()) held_ = made;
    if (rules_.keepAcrossLoads) engine->KeepAcrossLoads(holder);
    return Held();
  }

  bool Adopt(T& self) {
    T* live = Held();
    if (!rules_.newestWins && live && live != &self) {
      self.engine().Destroy(&self.object());
      return false;
    }
    held_ = &self;
    if (rules_.keepAcrossLoads) self.engine().KeepAcrossLoads(self.object());
    return true;
  }

  bool Holds(const T& self) const { return held_.get() == &self; }

  bool Release(const T& self) {
    if (!Holds(self)) return false;
    held_.reset();
    return true;
  }

 private:
  std::string ObjectName() const {
    if (rules_.objectName) return rules_.objectName;
    if (const eng::TypeInfo* t = eng::Registry::Get().Of<T>()) return t->name;
    return eng::DemangledName(typeid(T));
  }

  InstanceRules rules_;
  eng::Ref<T> held_;
};
