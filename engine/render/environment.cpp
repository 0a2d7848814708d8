/*
 * Exposes the sky, ambient light and fog values as named fields and packs them into one
 * EnvironmentSettings value for drawing.
 */
#include "engine/render/environment.h"

namespace eng {

void Environment::Reflect(TypeBuilder<Environment>& t) {
  t.Menu("Rendering/Environment");
  t.Field("skyTop", &Environment::skyTop);
  t.Field("skyHorizon", &Environment::skyHorizon);
  t.Field("skyBottom", &Environment::skyBottom);
  t.Field("ambientSky", &Environment::ambientSky);
  t.Field("ambientGround", &Environment::ambientGround);
  t.Field("ambientIntensity", &Environment::ambientIntensity);
  t.Field("fog", &Environment::fog);
  t.Field("fogColor", &Environment::fogColor);
  t.Field("fogStart", &Environment::fogStart);
  t.Field("fogEnd", &Environment::fogEnd);
}

EnvironmentSettings Environment::settings() const {
  // Filled by position, so the order must match the members of EnvironmentSettings; two swapped
  // colours would still compile.
  return {skyTop,           skyHorizon, skyBottom, ambientSky, ambientGround,
          ambientIntensity, fog,        fogColor,  fogStart,   fogEnd};
}

EnvironmentSettings Environment::Current() {
  const auto& all = LiveList<Environment>::All();
  // Removal moves the last entry into the freed slot: of A, B, C, disabling A puts C in force.
  return all.empty() ? EnvironmentSettings{} : all.front()->settings();
}

}  // namespace eng
