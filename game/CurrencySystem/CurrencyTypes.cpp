#include "game/Registration.h"

#include "engine/core/registry.h"

// Registers the component and record types of currencies and the shop.
void RegisterCurrencyTypes(eng::Registry& r) {
  (void)r;
}
