#pragma once
// Single-instance component base. A class T : public Singleton<T> gets a static Instance(): the
// instance already adopted, else an active T found in the loaded scenes, else a T added to a new
// object named after the class. A T created while another is alive destroys its own object.
//
// Per class T: the adopted instance is a weak handle (an InstanceSlot, game/InstanceSlot.h), so
// an instance whose object has been freed counts as absent and the next Instance() searches
// again. Nothing survives a scene load. A created instance has none of the references a scene
// would have given it; T must cope with that.
#include <mutex>

#include "InstanceSlot.h"

template <class T>
class Singleton : public eng::Component {
 public:
  // The single instance, found or created on demand. Null only when no engine exists.
  static T* Instance() {
    if (T* live = _instance.Held()) return live;
    // Always searches under the lock: a component that an earlier holder made is found here.
    std::lock_guard<std::recursive_mutex> hold(_lock);
    return _instance.Resolve();
  }

 protected:
  Singleton() = default;

  // Adopts this component, or destroys this component's object when another instance is alive.
  void OnCreate() override { _instance.Adopt(*static_cast<T*>(this)); }

 private:
  inline static InstanceSlot<T> _instance{{.search = true, .create = true}};
  inline static std::recursive_mutex _lock;
};
