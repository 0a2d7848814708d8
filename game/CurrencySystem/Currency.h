#pragma once
// One in-game currency: a designer record ("Currency System/Currency") with its name, its code,
// its icon and colour, how amounts are written, its cap and starting amount, and the rules by
// which it converts into other currencies. Currencies are earned and spent inside the game only.
//
// Code finds a currency by its code (exact, case-sensitive); everything else compares currencies
// by identity (the record itself), so each configured currency should have a code of its own.
//
// Record file:
//   {"type": "Currency", "currencyName": "Gold", "currencyCode": "GOLD",
//    "icon": "currency/gold.png", "currencyColor": [1, 0.84, 0, 1],
//    "displayFormat": "{0} G", "useThousandSeparator": true, "thousandSeparator": ",",
//    "maxAmount": 999999, "startingAmount": 100, "isPremiumCurrency": false,
//    "canBeConverted": true,
//    "conversions": [{"targetCurrency": "currency/gem.json", "conversionRate": 0.01,
//                     "minimumAmount": 100}]}
// A conversion's target is resolved when it is first used, so two currencies may convert into
// each other.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/value.h"
#include "engine/ui/ui_sprite.h"
#include "game/CurrencySystem/AssetLink.h"

namespace CurrencySystem {

class Currency;
using CurrencyPtr = std::shared_ptr<Currency>;

// One conversion rule of the currency that holds it: `conversionRate` units of the target per
// unit of the source, for source amounts of at least `minimumAmount`.
struct CurrencyConversion {
  AssetLink<Currency> targetCurrency;
  float conversionRate = 1;
  int minimumAmount = 1;

  static void Reflect(eng::TypeBuilder<CurrencyConversion>& t);
};

class Currency : public eng::Record {
 public:
  static void Reflect(eng::TypeBuilder<Currency>& t);

  const std::string& CurrencyName() const { return currencyName; }
  const std::string& CurrencyCode() const { return currencyCode; }
  const std::shared_ptr<eng::UiSprite>& Icon() const { return icon; }
  eng::Color CurrencyColor() const { return currencyColor; }
  const std::string& DisplayFormat() const { return displayFormat; }
  int MaxAmount() const { return maxAmount; }
  int StartingAmount() const { return startingAmount; }
  bool IsPremiumCurrency() const { return isPremiumCurrency; }
  bool CanBeConverted() const { return canBeConverted; }
  const std::vector<CurrencyConversion>& Conversions() const { return conversions; }

  // The amount as labels show it: digits grouped in threes with thousandSeparator between the
  // groups when useThousandSeparator is on (an empty separator removes the grouping), then put
  // in place of {0} in displayFormat. With the defaults 1234567 gives "1,234,567".
  std::string FormatAmount(int amount) const;
  // A short form: from 1,000 on the amount in thousands, millions or billions with one decimal
  // and K, M or B ("1.5K", "2.3M", "2.1B"; divided in 32-bit float, so 999,999 gives "1000.0K");
  // below 1,000, negatives included, the plain decimal amount.
  std::string GetShortFormat(int amount) const;

 private:
  // Basic Info
  std::string currencyName;
  std::string currencyCode;
  std::shared_ptr<eng::UiSprite> icon;
  eng::Color currencyColor{1, 1, 1, 1};
  // Display
  std::string displayFormat = "{0}";
  bool useThousandSeparator = true;
  std::string thousandSeparator = ",";
  // Properties
  int maxAmount = 2147483647;
  int startingAmount = 0;
  bool isPremiumCurrency = false;
  // Conversion
  bool canBeConverted = false;
  std::vector<CurrencyConversion> conversions;
};

// floor(rate × amount), the product formed in 32-bit float; beyond the int range it saturates,
// and a product that is not a number gives 0.
int ConvertedAmount(float rate, int amount);

}  // namespace CurrencySystem
