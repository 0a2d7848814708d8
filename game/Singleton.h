#pragma once
// Single-instance component base. A class T : public Singleton<T> gets a static Instance(): the
// instance already adopted, else an active T found in the loaded scenes, else a T added to a new
// object named after the class. A T created while another is alive destroys its own object.
//
// Per class T: the adopted instance is a weak handle, so an instance whose object has been freed
// counts as absent and the next Instance() searches again. Nothing survives a scene load. A created
// instance has none of the references a scene would have given it; T must cope with that.
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/type_name.h"

template <class T>
class Singleton : public eng::Component {
 public:
  // The single instance, found or created on demand. Null only when no engine exists.
  static T* Instance() {
    if (T* live = _instance.get()) return live;
    std::lock_guard<std::recursive_mutex> hold(_lock);
    eng::Engine* engine = eng::Engine::TryGet();
    if (!engine) return nullptr;
    // Always searches under the lock: a component that an earlier holder made is found here.
    _instance = engine->FindFirst<T>();
    if (!_instance) {
      eng::Object& holder = engine->CreateObject(ClassName());
      T* made = holder.AddComponent<T>();  // its creation hook adopts it
      _instance = made;
    }
    return _instance.get();
  }

 protected:
  Singleton() = default;

  // Adopts this component, or destroys this component's object when another instance is alive.
  void OnCreate() override {
    T* self = static_cast<T*>(this);
    T* current = _instance.get();
    if (!current)
      _instance = self;
    else if (current != self)
      engine().Destroy(&object());
  }

 private:
  // The registered type name, else the C++ class name.
  static std::string ClassName() {
    if (const eng::TypeInfo* t = eng::Registry::Get().Of<T>()) return t->name;
    return eng::DemangledName(typeid(T));
  }

  inline static eng::Ref<T> _instance;
  inline static std::recursive_mutex _lock;
};
