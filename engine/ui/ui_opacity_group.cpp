/*
 * Combines the enabled groups found while walking from an object up through its parents,
 * multiplying their alphas or looking for one that forbids interaction.
 */
#include "engine/ui/ui_opacity_group.h"

#include <algorithm>
#include <cmath>

namespace eng {

void UiOpacityGroup::Reflect(TypeBuilder<UiOpacityGroup>& t) {
  t.Menu("UI/Opacity Group");
  t.Field("alpha", &UiOpacityGroup::alpha);
  t.Field("interactable", &UiOpacityGroup::interactable);
  t.Field("blocksHits", &UiOpacityGroup::blocksHits);
  t.Field("ignoreParentGroups", &UiOpacityGroup::ignoreParentGroups);
}

float UiOpacityGroup::EffectiveAlpha() const { return std::isnan(alpha) ? 0.f : std::clamp(alpha, 0.f, 1.f); }

float UiOpacityGroup::AlphaAt(const Object& object) {
  float a = 1;
  for (const Object* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<UiOpacityGroup*>(c.get()); g && g->enabled()) {
        // A group at 0.5 below one at 0.8 gives 0.4.
        a *= g->EffectiveAlpha();
        stop = stop || g->ignoreParentGroups;
      }
    // Tested after the whole object, so other groups beside the stopping one still count.
    if (stop) break;
  }
  return a;
}

bool UiOpacityGroup::InteractableAt(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (auto& c : o->components())
      if (auto* g = dynamic_cast<UiOpacityGroup*>(c.get()); g && g->enabled()) {
        // Comes before the stop flag, so a group that ignores its parents can still forbid
        // interaction itself.
        if (!g->interactable) return false;
        stop = stop || g->ignoreParentGroups;
      }
    if (stop) break;
  }
  return true;
}

}  // namespace eng
