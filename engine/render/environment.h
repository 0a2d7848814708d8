#pragma once
// The look of the world around the level: the sky gradient, the ambient light and the fog.
// The renderer uses the first enabled Environment it knows of; without one it uses these
// defaults (a clear daytime sky).
//
// Scene entry:
//   {"type": "Environment", "skyTop": "#3F8EE0", "skyHorizon": "#CFE8F7", "skyBottom": "#E8E2D0",
//    "ambientSky": "#B8D4F0", "ambientGround": "#8A8070", "ambientIntensity": 1,
//    "fog": true, "fogColor": "#CFE8F7", "fogStart": 25, "fogEnd": 120}
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/live_list.h"

namespace eng {

struct EnvironmentSettings {
  Color skyTop{0.25f, 0.56f, 0.88f, 1};
  Color skyHorizon{0.81f, 0.91f, 0.97f, 1};
  Color skyBottom{0.91f, 0.89f, 0.82f, 1};
  Color ambientSky{0.62f, 0.72f, 0.86f, 1};     // ambient light from above
  Color ambientGround{0.42f, 0.38f, 0.33f, 1};  // ambient light from below
  float ambientIntensity = 1;
  bool fog = true;
  Color fogColor{0.81f, 0.91f, 0.97f, 1};
  float fogStart = 25;
  float fogEnd = 120;
};

class Environment : public Component {
 public:
  static void Reflect(TypeBuilder<Environment>& t);
  // The settings in force: the first live Environment's, else the defaults.
  static EnvironmentSettings Current();
  EnvironmentSettings settings() const;

  Color skyTop = EnvironmentSettings{}.skyTop;
  Color skyHorizon = EnvironmentSettings{}.skyHorizon;
  Color skyBottom = EnvironmentSettings{}.skyBottom;
  Color ambientSky = EnvironmentSettings{}.ambientSky;
  Color ambientGround = EnvironmentSettings{}.ambientGround;
  float ambientIntensity = EnvironmentSettings{}.ambientIntensity;
  bool fog = EnvironmentSettings{}.fog;
  Color fogColor = EnvironmentSettings{}.fogColor;
  float fogStart = EnvironmentSettings{}.fogStart;
  float fogEnd = EnvironmentSettings{}.fogEnd;

  void OnEnable() override { LiveList<Environment>::Add(this); }
  void OnDisable() override { LiveList<Environment>::Remove(this); }
  ~Environment() override { LiveList<Environment>::Remove(this); }

 private:
  friend class LiveList<Environment>;
  int liveIndex_ = -1;
};

}  // namespace eng
