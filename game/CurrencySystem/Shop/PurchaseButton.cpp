/*
 * Connects one shop item to its widgets and turns clicks into purchases. SetupUI fills in the
 * parts that depend on the item and then runs UpdatePriceDisplay and UpdateButtonState; these two
 * also depend on the balance, so a change of the price currency runs them on their own. A click
 * passes currentPurchaseCount to ShopItem::TryPurchase, and that same count decides the next price
 * and the sold-out state. A refused click starts a routine that moves the price label, with the
 * resting position kept in the component so that the shake can be cut short.
 */
#include "game/CurrencySystem/Shop/PurchaseButton.h"

#include <climits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/CurrencySystem/UI/WidgetPlacement.h"

namespace CurrencySystem::Shop {

void PurchaseButton::Reflect(eng::TypeBuilder<PurchaseButton>& t) {
  t.Menu("Currency System/Purchase Button");
  t.Field("shopItem", &PurchaseButton::shopItem);
  t.Field("currentPurchaseCount", &PurchaseButton::currentPurchaseCount);
  t.Field("purchaseButton", &PurchaseButton::purchaseButton);
  t.Field("priceText", &PurchaseButton::priceText);
  t.Field("itemNameText", &PurchaseButton::itemNameText);
  t.Field("descriptionText", &PurchaseButton::descriptionText);
  t.Field("itemIcon", &PurchaseButton::itemIcon);
  t.Field("currencyIcon", &PurchaseButton::currencyIcon);
  t.Field("soldOutOverlay", &PurchaseButton::soldOutOverlay);
  t.Field("lockedOverlay", &PurchaseButton::lockedOverlay);
  t.Field("requirementText", &PurchaseButton::requirementText);
  t.Field("onPurchaseSuccess", &PurchaseButton::onPurchaseSuccess);
  t.Field("onPurchaseFailed", &PurchaseButton::onPurchaseFailed);
}

void PurchaseButton::OnFirstFrame() {
  eng::UiButton* button = purchaseButton.get();
  if (!button) button = object().GetComponent<eng::UiButton>();
  // Stores the fallback button too, because UpdateButtonState reaches the button through this
  // field.
  purchaseButton = button;
  if (button) {
    // The button and the manager are remembered as they were when the listeners were added, so
    // OnDestroy removes each listener from the object that holds it.
    boundButton = button;
    clickListener = button->onClick.AddListener([this] { OnPurchaseClicked(); }, this);
  }
  if (shopItem) SetupUI();
  if (CurrencyManager* m = CurrencyManager::Instance()) {
    subscribedTo = m;
    subscription = m->OnCurrencyChanged.Subscribe(
        [this](const CurrencyPtr& c, int amount) { OnCurrencyChanged(c, amount); }, this);
  }
}

void PurchaseButton::OnDestroy() {
  if (eng::UiButton* b = boundButton.get()) b->onClick.RemoveListener(clickListener);
  if (CurrencyManager* m = subscribedTo.get()) m->OnCurrencyChanged.Unsubscribe(subscription);
}

void PurchaseButton::SetShopItem(const std::shared_ptr<ShopItem>& item, int purchaseCount) {
  shopItem = item;
  currentPurchaseCount = purchaseCount;
  SetupUI();
}

void PurchaseButton::SetupUI() {
  if (!shopItem) return;
  if (eng::UiText* t = itemNameText.get()) t->SetText(shopItem->ItemName());
  if (eng::UiText* t = descriptionText.get()) t->SetText(shopItem->Description());
  if (eng::UiImage* i = itemIcon.get(); i && shopItem->Icon()) {
    i->sprite = shopItem->Icon();
    i->object().SetActive(true);
  }
  const CurrencyPtr& price = shopItem->PriceCurrency();
  if (eng::UiImage* i = currencyIcon.get(); i && price && price->Icon()) {
    i->sprite = price->Icon();
    i->color = price->CurrencyColor();
  }
  UpdatePriceDisplay();
  UpdateButtonState();
}

void PurchaseButton::UpdatePriceDisplay() {
  eng::UiText* label = priceText.get();
  if (!label || !shopItem || !shopItem->PriceCurrency()) return;
  const CurrencyPtr& currency = shopItem->PriceCurrency();
  // The price belongs to the next purchase: with basePrice 100 and a curve factor of 1.5 at count
  // 1, the second purchase costs 150, so a balance of 120 turns the label red.
  const int price = shopItem->GetCurrentPrice(currentPurchaseCount);
  label->SetText(currency->FormatAmount(price));
  CurrencyManager* m = CurrencyManager::Instance();
  // Without a manager nothing counts as affordable: the label is red here and UpdateButtonState
  // makes the button unclickable.
  const bool affordable = m && m->GetAmount(currency) >= price;
  label->color = affordable ? eng::Color{1, 1, 1, 1} : eng::Color{1, 0, 0, 1};
}

void PurchaseButton::UpdateButtonState() {
  if (!shopItem) return;
  const bool soldOut = shopItem->IsSoldOut(currentPurchaseCount);
  if (eng::Object* o = soldOutOverlay.get()) o->SetActive(soldOut);
  if (eng::Object* o = lockedOverlay.get()) o->SetActive(false);
  if (eng::UiText* t = requirementText.get()) t->SetText("");
  if (eng::UiButton* b = purchaseButton.get()) {
    CurrencyManager* m = CurrencyManager::Instance();
    const bool affordable =
        m && m->GetAmount(shopItem->PriceCurrency()) >= shopItem->GetCurrentPrice(currentPurchaseCount);
    b->interactable = !soldOut && affordable && shopItem->IsAvailable();
  }
}

void PurchaseButton::OnPurchaseClicked() {
  if (!shopItem) return;
  std::shared_ptr<ShopItem> item = shopItem;  // a listener may change the button's item
  if (item->TryPurchase(currentPurchaseCount)) {
    // Counted before the event, so listeners already see this purchase in CurrentPurchaseCount.
    // Counting afterwards would add it to the count of a new item if a listener calls SetShopItem.
    // The limit keeps the int from overflowing.
    if (currentPurchaseCount < INT_MAX) ++currentPurchaseCount;
    onPurchaseSuccess.Invoke(item);
    // Needed even though the balance change refreshes the button as well: the price step and the
    // sold-out state depend on the count that has just gone up.
    SetupUI();
    ShowPurchaseEffect();
  } else {
    onPurchaseFailed.Invoke(item);
    ShowInsufficientFundsEffect();
  }
}

void PurchaseButton::ShowPurchaseEffect() {
  if (shopItem) eng::Log::Info("Purchased " + shopItem->ItemName() + "!");
}

void PurchaseButton::ShowInsufficientFundsEffect() {
  if (shopItem) eng::Log::Info("Insufficient funds for " + shopItem->ItemName() + "!");
  eng::UiText* label = priceText.get();
  if (!label) return;
  StopShake();  // back where the running shake found it before starting again
  shaken = &label->object();
  // Must be read after StopShake. In mid-shake the label can be up to 5 units off, and that offset
  // would become its new resting place.
  shakeRest = label->transform().localPosition();
  shake = StartRoutine(ShakeText(shaken));
}

// A routine stopped midway never reaches the line at its end that restores the label, so the label
// is put back here from shaken and shakeRest. When the shake has ended by itself the early return
// leaves the label alone, so a position given to it since then is not overwritten.
void PurchaseButton::StopShake() {
  if (!engine().IsRoutineRunning(shake)) return;
  StopRoutine(shake);
  if (eng::Object* o = shaken.get()) UI::MoveWidget(*o, shakeRest);
}

void PurchaseButton::OnDisable() { StopShake(); }

eng::Routine PurchaseButton::ShakeText(eng::Ref<eng::Object> target) {
  if (!target) co_return;
  const glm::vec3 rest = target->transform().localPosition();
  const float duration = 0.5f, magnitude = 5;
  float elapsed = 0;
  do {
    if (!target) co_return;
    const float r = engine().random().Range(-1.f, 1.f);
    // Each offset is measured from rest, not from the current position, so the random steps do not
    // add up and the label stays within 5 units of rest.
    UI::MoveWidget(*target, rest + glm::vec3(r * magnitude, 0, 0));
    // The frame is counted before the wait and tested after it. With frames of 0.25 s the label is
    // moved twice, and on the third frame it returns to rest.
    elapsed += eng::Time().deltaTime;
    co_await eng::Wait::NextFrame();
  } while (elapsed < duration);
  if (target) UI::MoveWidget(*target, rest);
}

// Currencies are compared by pointer, so the event must carry the same record as the item's price.
// The new amount is ignored because both updates read the balance from the manager.
void PurchaseButton::OnCurrencyChanged(const CurrencyPtr& currency, int) {
  if (!shopItem || shopItem->PriceCurrency() != currency) return;
  UpdatePriceDisplay();
  UpdateButtonState();
}

}  // namespace CurrencySystem::Shop
