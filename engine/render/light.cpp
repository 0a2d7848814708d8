/*
 * Registers the light's editable values by field name; the direction is absent because it comes
 * from the transform.
 */
#include "engine/render/light.h"

namespace eng {

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Menu("Rendering/Light");
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
  t.Field("shadowDistance", &Light::shadowDistance);
}

}  // namespace eng
