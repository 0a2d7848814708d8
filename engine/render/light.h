#pragma once
// The sun: a directional light shining along its object's forward (+z) axis. The renderer uses
// the brightest enabled light (one light drives the shading and the shadows).
//
// Scene entry: {"type": "Light", "color": "#FFF4E0", "intensity": 1.1, "shadows": true,
//               "shadowStrength": 0.6, "shadowDistance": 40}
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/live_list.h"

namespace eng {

class Light : public Component {
 public:
  static void Reflect(TypeBuilder<Light>& t);

  glm::vec3 direction() const { return transform().forward(); }

  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  bool shadows = true;
  float shadowStrength = 0.6f;  // 0: shadows invisible, 1: shadowed parts get ambient light only
  float shadowDistance = 40;    // how far from the camera shadows reach, in world units

  void OnEnable() override { LiveList<Light>::Add(this); }
  void OnDisable() override { LiveList<Light>::Remove(this); }
  ~Light() override { LiveList<Light>::Remove(this); }

 private:
  friend class LiveList<Light>;
  int liveIndex_ = -1;
};

}  // namespace eng
