/*
 * Enters the rendering classes in the engine's shared registry, each under a string equal to its
 * class name.
 */
#include "engine/render/render_types.h"

#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace eng {

void RegisterRenderTypes() {
  // All the calls go to the one registry that Get returns; a further type needs its own line here
  // and its header above.
  auto& r = Registry::Get();
  r.Register<Mesh>("Mesh");
  r.Register<Material>("Material");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<Environment>("Environment");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<TrailRenderer>("TrailRenderer");
}

}  // namespace eng
