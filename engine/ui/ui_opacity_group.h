#pragma once
// Sets the opacity of a whole widget tree, and whether it takes pointers.
//
// Every widget draws with its own colour's alpha times the alpha of every enabled opacity group
// on its object and above it (alpha is limited to 0..1 where it is used; NaN counts as 0), up
// to and including the first group with ignoreParentGroups. The same groups decide
// interactivity: a button, toggle or slider under a group with interactable off does not
// react, and widgets under a group with blocksHits off are never hit by pointers (they pass to
// whatever lies below). Alpha alone never changes hit tests: an invisible widget still catches
// pointers unless blocksHits is off.
#include "engine/core/registry.h"
#include "engine/ui/ui_part.h"

namespace eng {

class UiOpacityGroup : public UiPart {
 public:
  UiOpacityGroup() : UiPart(Kind::Group) {}
  static void Reflect(TypeBuilder<UiOpacityGroup>& t);

  float alpha = 1;
  bool interactable = true;
  bool blocksHits = true;
  bool ignoreParentGroups = false;

  // alpha limited to 0..1 (NaN: 0).
  float EffectiveAlpha() const;
  // The product of the alphas of the enabled groups from `object` up, as drawing uses it.
  static float AlphaAt(const Object& object);
  // Whether every enabled group from `object` up allows interaction.
  static bool InteractableAt(const Object& object);
};

}  // namespace eng
