#pragma once
// A balance label for one currency. It shows the balance in the currency's format (or the short
// K/M/B form), counts toward each new balance with an eased animation, and tints the label
// increaseColor while counting up and decreaseColor while counting down; the label's own colour
// returns when the count ends.
//
// On its first frame the display looks its currency up by code (when findByCurrencyCode is on
// and a code is set; this replaces a currency set in the file), then, when it has a currency,
// puts the currency's icon and colour on currencyIcon, takes the label's colour, starts a count
// from the amount on the label toward the manager's balance, and listens to the manager's
// OnCurrencyChanged for that currency. It never changes a balance.
//
// A count, each frame: timer += the frame's scaled time; t = timer / animationDuration (1 for a
// duration of 0 or less) limited to 0..1; e = countCurve(t) limited to 0..1; the shown amount
// becomes round-half-even(shown + (target - shown) × e) in 32-bit float. The count ends when t
// reaches 1 or the shown amount reaches the target. A change during a count starts a new count
// from the amount then shown. With animateChanges off the label jumps to each new amount and is
// never tinted. While no count has run the label keeps the text it was given in the file.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/CurrencySystem/CurrencyManager.h"

namespace CurrencySystem::UI {

class CurrencyDisplay : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CurrencyDisplay>& t);

  // Shows another currency, counting from the amount on the label toward its balance.
  void SetCurrency(const CurrencyPtr& currency);
  // SetCurrency with the manager's currency of that code; nothing when no currency has it.
  void SetCurrencyByCode(const std::string& code);

  const CurrencyPtr& CurrencyToDisplay() const { return currencyToDisplay; }
  int DisplayedAmount() const { return displayedAmount; }
  int TargetAmount() const { return targetAmount; }

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void Initialize();
  void UpdateDisplay(int newAmount);
  void RefreshText();
  void OnCurrencyChanged(const CurrencyPtr& currency, int newAmount);
  void Unsubscribe();

  // Currency
  CurrencyPtr currencyToDisplay;
  bool findByCurrencyCode = false;
  std::string currencyCode;
  // UI Elements
  eng::Ref<eng::UiText> amountText;
  eng::Ref<eng::UiImage> currencyIcon;
  bool useShortFormat = false;
  bool animateChanges = true;
  // Animation
  float animationDuration = 0.5f;
  eng::Curve countCurve = eng::Curve::EaseInOut(0, 0, 1, 1);
  eng::Color increaseColor{0, 1, 0, 1};
  eng::Color decreaseColor{1, 0, 0, 1};

  int displayedAmount = 0;
  int targetAmount = 0;
  float animationTimer = 0;
  eng::Color originalColor;

  eng::Ref<CurrencyManager> subscribedTo;
  eng::EventToken subscription;
};

}  // namespace CurrencySystem::UI
