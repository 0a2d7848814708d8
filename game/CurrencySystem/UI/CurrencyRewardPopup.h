#pragma once
// Floating reward pop-ups: whenever currency is added through the manager, an idle pop-up from a
// small pool shows "+" and the amount in the currency's format and colour (and its icon), fades
// in while rising 30 % of moveUpDistance, holds, fades out while rising the rest, and goes back
// to the pool. A reward that finds no idle pop-up is not shown (nothing is queued).
//
// The pool is built when the component is created: poolSize copies of popupTemplate, or of the
// scene object popupContainer when no template is set, as children of this object (keeping the
// source's local placement), all inactive; the container itself is then hidden. A pop-up shows
// its first text label (on itself or below), the image of its direct child "Icon", and fades
// through its opacity group (one is added when it has none). The pool never grows.
//
// When the component is disabled or its object deactivated, the pop-ups in flight stop, return to
// their start and go back to the pool, so none is left half-faded on screen or lost to the pool.
//
// CurrencyRewardPopup::Show reaches the pop-up component created last (none once it is
// destroyed). Main thread only; the pop-ups animate in the frame loop's routines.
#include <vector>
#include <memory>

#include "InstanceSlot.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/data/loader.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_text.h"
#include "game/CurrencySystem/CurrencyManager.h"

namespace CurrencySystem::UI {

class CurrencyRewardPopup : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CurrencyRewardPopup>& t);

  // Shows one pop-up when one is idle.
  void ShowReward(const CurrencyPtr& currency, int amount);
  // ShowReward on the pop-up component created last, if it still exists.
  static void Show(const CurrencyPtr& currency, int amount);

  size_t IdleCount() const { return popupPool.size(); }

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void InitializePool();
  eng::Routine AnimatePopup(eng::Ref<eng::Object> popup, CurrencyPtr currency, int amount);
  void OnCurrencyAdded(const CurrencyPtr& currency, int amount);

  // UI Elements
  eng::Ref<eng::Object> popupContainer;
  eng::Ref<eng::UiText> amountText;
  eng::Ref<eng::UiImage> currencyIcon;
  eng::Ref<eng::UiOpacityGroup> fadeGroup;
  // Animation
  float moveUpDistance = 50;
  float fadeInDuration = 0.3f;
  float displayDuration = 1;
  float fadeOutDuration = 0.5f;
  eng::Curve moveCurve = eng::Curve::EaseInOut(0, 0, 1, 1);
  // Pool Settings
  int poolSize = 5;
  std::shared_ptr<eng::Template> popupTemplate;

  inline static InstanceSlot<CurrencyRewardPopup> instance{{.newestWins = true}};
  std::vector<eng::Ref<eng::Object>> popupPool;  // idle pop-ups, oldest first
  struct Running {
    eng::Ref<eng::Object> popup;
    glm::vec3 start{0};
  };
  std::vector<Running> running;  // pop-ups in flight, with where they started
  void Finish(const eng::Ref<eng::Object>& popup, glm::vec3 start);

  eng::Ref<CurrencyManager> subscribedTo;
  eng::EventToken subscription;
};

}  // namespace CurrencySystem::UI
