#pragma once
// The app-tracking permission step of the iOS build. There is nothing to ask for on this platform:
// its creation hook does nothing.
#include "engine/core/component.h"
#include "engine/core/registry.h"

class IOSATT : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<IOSATT>& t) { t.Menu("Ads/iOS ATT"); }
  void OnCreate() override {}
};
