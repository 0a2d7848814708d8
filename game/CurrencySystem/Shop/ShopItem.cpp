/*
 * Works out what a shop item costs, whether it can be bought, and carries out the purchase on the
 * manager's balances. Price and sold-out state follow from the purchase count passed in,
 * CanPurchase adds availability, level and balance, and TryPurchase repeats that check before it
 * spends. Callers must raise their count after each success, or limits and price steps never take
 * effect.
 */
#include "game/CurrencySystem/Shop/ShopItem.h"

#include "engine/math/mathf.h"
#include "game/CurrencySystem/CurrencyManager.h"

namespace CurrencySystem::Shop {

void ShopItem::CurrencyReward::Reflect(eng::TypeBuilder<CurrencyReward>& t) {
  t.Field("currency", &CurrencyReward::currency);
  t.Field("amount", &CurrencyReward::amount);
}

void ShopItem::Reflect(eng::TypeBuilder<ShopItem>& t) {
  t.Menu("Currency System/Shop Item").AssetName("New Shop Item");
  t.Field("itemName", &ShopItem::itemName);
  t.Field("description", &ShopItem::description);
  t.Field("icon", &ShopItem::icon);
  t.Field("itemId", &ShopItem::itemId);
  t.Field("priceCurrency", &ShopItem::priceCurrency);
  t.Field("basePrice", &ShopItem::basePrice);
  t.Field("useDynamicPricing", &ShopItem::useDynamicPricing);
  t.Field("priceCurve", &ShopItem::priceCurve);
  t.Field("isAvailable", &ShopItem::isAvailable);
  t.Field("maxPurchases", &ShopItem::maxPurchases);
  t.Field("oneTimePurchase", &ShopItem::oneTimePurchase);
  t.Field("requiredLevel", &ShopItem::requiredLevel);
  t.Field("requiredItems", &ShopItem::requiredItems);
  t.Field("currencyRewards", &ShopItem::currencyRewards);
  t.Field("onPurchase", &ShopItem::onPurchase);
}

int ShopItem::GetCurrentPrice(int purchaseCount) const {
  if (!useDynamicPricing || priceCurve.empty()) return basePrice;
  const float factor = priceCurve.Evaluate(static_cast<float>(purchaseCount));
  // With basePrice 10 and a factor of 2.25 the product is 22.5, which rounds to the even 22.
  return eng::RoundToInt(factor * static_cast<float>(basePrice));
}

bool ShopItem::IsSoldOut(int purchaseCount) const {
  // A negative maxPurchases means no limit and 0 means sold out from the start. With a limit of 3,
  // count 2 can still buy and count 3 cannot. A one-time item is sold out from count 1 whatever
  // the limit.
  return (maxPurchases >= 0 && purchaseCount >= maxPurchases) || (oneTimePurchase && purchaseCount > 0);
}

bool ShopItem::CanPurchase(int currentPurchaseCount, int playerLevel) const {
  if (!isAvailable || IsSoldOut(currentPurchaseCount) || playerLevel < requiredLevel) return false;
  CurrencyManager* m = CurrencyManager::Instance();
  return m && m->GetAmount(priceCurrency) >= GetCurrentPrice(currentPurchaseCount);
}

bool ShopItem::TryPurchase(int currentPurchaseCount) {
  if (!CanPurchase(currentPurchaseCount, 0)) return false;
  CurrencyManager* m = CurrencyManager::Instance();
  // The price is taken at the same count as in the check. If the spending itself is refused, no
  // reward is granted and onPurchase is not raised.
  if (!m || !m->TrySpend(priceCurrency, GetCurrentPrice(currentPurchaseCount))) return false;
  for (const CurrencyReward& reward : currencyRewards)
    if (reward.currency && reward.amount > 0) m->AddCurrency(reward.currency, reward.amount);
  onPurchase.Invoke();
  return true;
}

}  // namespace CurrencySystem::Shop
