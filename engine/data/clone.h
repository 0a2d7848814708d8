#pragma once
// Copies of live scene objects (the run-time counterpart of instantiating a template).
//
// CloneObject builds a copy of `source` and its whole subtree under `parent` (at the root of the
// active scene when null), keeping each object's name, tag, layer, active flag and local pose,
// and each component's type, enabled flag and loadable fields (run-time state is not copied).
// References to objects and components inside the subtree point to their copies; references to
// anything outside point to the same targets as the source's. Creation and enable hooks run over
// the finished copy, as for a template instance. Components of unregistered types are left out
// with an error in the log.
#include "engine/core/object.h"

namespace eng {

class Engine;

Object* CloneObject(Engine& engine, const Object& source, Transform* parent = nullptr);

}  // namespace eng
