/*
 * Shows one currency's balance on a label and counts toward each new balance. Initialize ties the
 * display to its currency and the manager; from then on a change event reaches UpdateDisplay,
 * which sets the target and the tint, and OnFrame moves displayedAmount toward targetAmount while
 * RefreshText writes it out. displayedAmount is the amount the label has reached, not the balance,
 * and with animation on, equal amounts mean that no count is running.
 */
#include "game/CurrencySystem/UI/CurrencyDisplay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"

namespace CurrencySystem::UI {

void CurrencyDisplay::Reflect(eng::TypeBuilder<CurrencyDisplay>& t) {
  t.Menu("Currency System/Currency Display");
  t.Field("currencyToDisplay", &CurrencyDisplay::currencyToDisplay);
  t.Field("findByCurrencyCode", &CurrencyDisplay::findByCurrencyCode);
  t.Field("currencyCode", &CurrencyDisplay::currencyCode);
  t.Field("amountText", &CurrencyDisplay::amountText);
  t.Field("currencyIcon", &CurrencyDisplay::currencyIcon);
  t.Field("useShortFormat", &CurrencyDisplay::useShortFormat);
  t.Field("animateChanges", &CurrencyDisplay::animateChanges);
  t.Field("animationDuration", &CurrencyDisplay::animationDuration);
  t.Field("countCurve", &CurrencyDisplay::countCurve);
  t.Field("increaseColor", &CurrencyDisplay::increaseColor);
  t.Field("decreaseColor", &CurrencyDisplay::decreaseColor);
  t.State("displayedAmount", &CurrencyDisplay::displayedAmount);
  t.State("targetAmount", &CurrencyDisplay::targetAmount);
  t.State("animationTimer", &CurrencyDisplay::animationTimer);
  t.State("originalColor", &CurrencyDisplay::originalColor);
  t.Method("SetCurrencyByCode", &CurrencyDisplay::SetCurrencyByCode);
}

void CurrencyDisplay::OnFirstFrame() {
  if (findByCurrencyCode && !currencyCode.empty()) {
    CurrencyManager* m = CurrencyManager::Instance();
    // A failed lookup leaves no currency, so the display stays idle until SetCurrency gives it
    // one.
    currencyToDisplay = m ? m->GetCurrencyByCode(currencyCode) : nullptr;
  }
  if (currencyToDisplay) Initialize();
}

void CurrencyDisplay::Initialize() {
  if (eng::UiImage* icon = currencyIcon.get(); icon && currencyToDisplay->Icon()) {
    icon->sprite = currencyToDisplay->Icon();
    icon->color = currencyToDisplay->CurrencyColor();
  }
  if (eng::UiText* label = amountText.get()) originalColor = label->color;
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  UpdateDisplay(m->GetAmount(currencyToDisplay));
  // Initialize can run twice, for example when SetCurrency is called before the first frame.
  // Dropping the earlier subscription keeps each change from being handled twice.
  Unsubscribe();
  subscribedTo = m;
  subscription = m->OnCurrencyChanged.Subscribe(
      [this](const CurrencyPtr& c, int amount) { OnCurrencyChanged(c, amount); }, this);
}

void CurrencyDisplay::Unsubscribe() {
  if (CurrencyManager* m = subscribedTo.get()) m->OnCurrencyChanged.Unsubscribe(subscription);
  subscribedTo.reset();
  subscription = {};
}

void CurrencyDisplay::SetCurrency(const CurrencyPtr& currency) {
  if (currencyToDisplay) Unsubscribe();
  currencyToDisplay = currency;
  if (currencyToDisplay) Initialize();
}

void CurrencyDisplay::SetCurrencyByCode(const std::string& code) {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  if (CurrencyPtr c = m->GetCurrencyByCode(code)) SetCurrency(c);
}

void CurrencyDisplay::OnCurrencyChanged(const CurrencyPtr& currency, int newAmount) {
  if (currency && currency == currencyToDisplay) UpdateDisplay(newAmount);
}

void CurrencyDisplay::UpdateDisplay(int newAmount) {
  if (!animateChanges) {
    displayedAmount = newAmount;
    RefreshText();
    return;
  }
  targetAmount = newAmount;
  animationTimer = 0;
  if (eng::UiText* label = amountText.get()) {
    // The tint follows the amount shown, not the previous balance: a label at 80 on its way to 100
    // stays in increaseColor when the balance drops to 90. The equal case restores the colour here
    // because OnFrame returns at once when both amounts match.
    if (newAmount > displayedAmount) label->color = increaseColor;
    else if (newAmount < displayedAmount) label->color = decreaseColor;
    else label->color = originalColor;
  }
}

void CurrencyDisplay::OnFrame() {
  if (!animateChanges || displayedAmount == targetAmount) return;
  animationTimer += eng::Time().deltaTime;
  // A duration of 0 or less (or not a number) ends the count at once.
  const float t = animationDuration > 0 ? eng::Clamp01(animationTimer / animationDuration) : 1.f;
  float e = countCurve.Evaluate(t);
  // The limit keeps a curve that overshoots from showing an amount past the target; a result that
  // is not a number jumps to the target.
  e = std::isnan(e) ? 1.f : eng::Clamp01(e);
  // Each step starts from the amount now shown, not from where the count began, so the count runs
  // ahead of the curve: from 0 toward 100, an e of 0.2 shows 20 and a following e of 0.5 shows 60.
  const float x = static_cast<float>(displayedAmount) +
                  (static_cast<float>(targetAmount) - static_cast<float>(displayedAmount)) * e;
  const int shown = eng::RoundToInt(x);
  if (shown != displayedAmount) {
    displayedAmount = shown;
    RefreshText();
  }
  if (t >= 1 || displayedAmount == targetAmount) {
    if (eng::UiText* label = amountText.get()) label->color = originalColor;
    // Set exactly, because the steps can end beside the target: a curve may not finish at 1, and a
    // 32-bit float cannot hold every large int (16777217 becomes 16777216).
    displayedAmount = targetAmount;
    RefreshText();
  }
}

void CurrencyDisplay::RefreshText() {
  eng::UiText* label = amountText.get();
  if (!label || !currencyToDisplay) return;
  label->SetText(useShortFormat ? currencyToDisplay->GetShortFormat(displayedAmount)
                                : currencyToDisplay->FormatAmount(displayedAmount));
}

void CurrencyDisplay::OnDestroy() { Unsubscribe(); }

}  // namespace CurrencySystem::UI
