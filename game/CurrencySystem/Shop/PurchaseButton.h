#pragma once
// A shop button for one item: shows its name, description, icon and price (white when the
// player can pay it, red when not), counts the purchases made through it (in memory only, from
// the field's value each time the scene loads), shows soldOutOverlay once the item's limit is
// reached, is clickable only while the item is available, not sold out and affordable, and buys
// the item on a click.
//
// On its first frame the button listens to the click of purchaseButton (or the button on its own
// object), sets itself up when it has an item, and follows the manager's OnCurrencyChanged for
// the price currency. A click that buys raises onPurchaseSuccess, refreshes the button and logs
// "Purchased <name>!"; any refusal raises onPurchaseFailed, logs "Insufficient funds for <name>!"
// and shakes the price label sideways for 0.5 s (a new shake first puts the label back where the
// previous one found it, and disabling the button ends a shake with the label back in place). The level requirement is not part of the clickable state: clicks on an
// item that needs a level are refused. lockedOverlay is always hidden and requirementText always
// empty.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/CurrencySystem/CurrencyManager.h"
#include "game/CurrencySystem/Shop/ShopItem.h"

namespace CurrencySystem::Shop {

class PurchaseButton : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PurchaseButton>& t);

  // Shows another item with the given count of earlier purchases.
  void SetShopItem(const std::shared_ptr<ShopItem>& item, int purchaseCount = 0);

  const std::shared_ptr<ShopItem>& Item() const { return shopItem; }
  int CurrentPurchaseCount() const { return currentPurchaseCount; }

  void OnFirstFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

  eng::UiEvent<const std::shared_ptr<ShopItem>&> onPurchaseSuccess;
  eng::UiEvent<const std::shared_ptr<ShopItem>&> onPurchaseFailed;

 private:
  void SetupUI();
  void UpdatePriceDisplay();
  void UpdateButtonState();
  void ShowPurchaseEffect();
  void ShowInsufficientFundsEffect();
  eng::Routine ShakeText(eng::Ref<eng::Object> target);
  void OnPurchaseClicked();
  void StopShake();
  void OnCurrencyChanged(const CurrencyPtr& currency, int newAmount);

  // Shop Item
  std::shared_ptr<ShopItem> shopItem;
  int currentPurchaseCount = 0;
  // UI Elements
  eng::Ref<eng::UiButton> purchaseButton;
  eng::Ref<eng::UiText> priceText;
  eng::Ref<eng::UiText> itemNameText;
  eng::Ref<eng::UiText> descriptionText;
  eng::Ref<eng::UiImage> itemIcon;
  eng::Ref<eng::UiImage> currencyIcon;
  eng::Ref<eng::Object> soldOutOverlay;
  eng::Ref<eng::Object> lockedOverlay;
  eng::Ref<eng::UiText> requirementText;

  eng::Ref<eng::UiButton> boundButton;
  eng::EventToken clickListener;
  eng::Ref<CurrencyManager> subscribedTo;
  eng::EventToken subscription;
  eng::RoutineHandle shake;
  eng::Ref<eng::Object> shaken;
  glm::vec3 shakeRest{0};
};

}  // namespace CurrencySystem::Shop
