#pragma once
// One shop item, bought with in-game currency only: a designer record ("Currency System/Shop
// Item") with its price in one currency (fixed, or basePrice scaled by priceCurve over the number
// of earlier purchases), its limits, a level requirement and the currencies it grants.
//
// The item keeps no purchase count; callers pass the number of earlier purchases. All balance
// reads and changes go through CurrencyManager::Instance(), so a purchase raises the manager's
// events and stores the wallet like any other change.
//
// Record file:
//   {"type": "ShopItem", "itemName": "Gem Pack", "description": "...", "icon": "currency/gem.png",
//    "itemId": "gem_pack", "priceCurrency": "currency/gold.json", "basePrice": 100,
//    "useDynamicPricing": true, "priceCurve": [[0, 1], [1, 1.5], [2, 2.25]],
//    "isAvailable": true, "maxPurchases": -1, "oneTimePurchase": false, "requiredLevel": 0,
//    "requiredItems": ["shop/other.json"],
//    "currencyRewards": [{"currency": "currency/gem.json", "amount": 10}]}
// A price curve without keys counts as no curve: the price is then basePrice.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_sprite.h"
#include "game/CurrencySystem/AssetLink.h"
#include "game/CurrencySystem/Currency.h"

namespace CurrencySystem::Shop {

class ShopItem : public eng::Record {
 public:
  struct CurrencyReward {
    CurrencyPtr currency;
    int amount = 0;
    static void Reflect(eng::TypeBuilder<CurrencyReward>& t);
  };

  static void Reflect(eng::TypeBuilder<ShopItem>& t);

  const std::string& ItemName() const { return itemName; }
  const std::string& Description() const { return description; }
  const std::shared_ptr<eng::UiSprite>& Icon() const { return icon; }
  const std::string& ItemId() const { return itemId; }
  const CurrencyPtr& PriceCurrency() const { return priceCurrency; }
  bool IsAvailable() const { return isAvailable; }
  int MaxPurchases() const { return maxPurchases; }
  bool OneTimePurchase() const { return oneTimePurchase; }
  int RequiredLevel() const { return requiredLevel; }
  const std::vector<AssetLink<ShopItem>>& RequiredItems() const { return requiredItems; }
  const std::vector<CurrencyReward>& CurrencyRewards() const { return currencyRewards; }

  // basePrice, or with dynamic pricing round-half-even(priceCurve(purchaseCount) × basePrice)
  // in 32-bit float (limited to the int range).
  int GetCurrentPrice(int purchaseCount = 0) const;
  // False when the item is unavailable, its limit is reached (maxPurchases 0 or more and the
  // count at least that), it is a one-time item already bought, the level is below
  // requiredLevel, or the manager's balance does not cover the current price.
  bool CanPurchase(int currentPurchaseCount = 0, int playerLevel = 0) const;
  // Buys the item at player level 0: CanPurchase, spend the price, add each reward that has a
  // currency and an amount above 0 (in order), then onPurchase. A refusal raises nothing.
  bool TryPurchase(int currentPurchaseCount = 0);
  // Whether the purchase limit or the one-time rule makes the item sold out at this count.
  bool IsSoldOut(int purchaseCount) const;

  // Raised after each purchase (code listeners; a record holds no scene calls).
  eng::EventList onPurchase;

 private:
  // Basic Info
  std::string itemName;
  std::string description;
  std::shared_ptr<eng::UiSprite> icon;
  std::string itemId;
  // Price
  CurrencyPtr priceCurrency;
  int basePrice = 0;
  bool useDynamicPricing = false;
  eng::Curve priceCurve;
  // Availability
  bool isAvailable = true;
  int maxPurchases = -1;
  bool oneTimePurchase = false;
  // Requirements
  int requiredLevel = 0;
  std::vector<AssetLink<ShopItem>> requiredItems;
  // Rewards
  std::vector<CurrencyReward> currencyRewards;
};

}  // namespace CurrencySystem::Shop
