/*
 * Turns currency amounts into label text, converts amounts by a rate, and checks that a link
 * between records points at the right kind of file. The link check runs while a record is being
 * read and looks only at the target's JSON, so two currencies that convert into each other do not
 * load one another. The formatting and conversion code keeps no state and depends only on its
 * arguments and the record's settings.
 */
#include "game/CurrencySystem/Currency.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/data/format.h"
#include "engine/data/json.h"

namespace CurrencySystem {

namespace detail {

std::string CheckLinkTarget(eng::AssetDB& db, const std::string& path, const eng::TypeInfo* expected) {
  std::string full = db.Resolve(path);
  if (full.empty()) return "not a valid asset path";
  if (!db.Exists(path)) return "no such file";
  std::string err;
  auto doc = eng::LoadJsonFile(full, &err);
  if (!doc) return err;
  auto t = doc->root.is_object() ? doc->root.find("type") : doc->root.end();
  if (!doc->root.is_object() || t == doc->root.end() || !t->is_string()) return "not a record file";
  const eng::TypeInfo* found = eng::Registry::Get().Find(t->get<std::string>());
  // A type name the registry does not know is reported the same way as a known but unrelated type.
  if (!expected || !found || !found->IsA(*expected))
    return "a " + t->get<std::string>() + " record, expected " + (expected ? expected->name : "another type");
  return "";
}

}  // namespace detail

void CurrencyConversion::Reflect(eng::TypeBuilder<CurrencyConversion>& t) {
  t.Field("targetCurrency", &CurrencyConversion::targetCurrency);
  t.Field("conversionRate", &CurrencyConversion::conversionRate);
  t.Field("minimumAmount", &CurrencyConversion::minimumAmount);
}

void Currency::Reflect(eng::TypeBuilder<Currency>& t) {
  t.Menu("Currency System/Currency").AssetName("New Currency");
  t.Field("currencyName", &Currency::currencyName);
  t.Field("currencyCode", &Currency::currencyCode);
  t.Field("icon", &Currency::icon);
  t.Field("currencyColor", &Currency::currencyColor);
  t.Field("displayFormat", &Currency::displayFormat);
  t.Field("useThousandSeparator", &Currency::useThousandSeparator);
  t.Field("thousandSeparator", &Currency::thousandSeparator);
  t.Field("maxAmount", &Currency::maxAmount);
  t.Field("startingAmount", &Currency::startingAmount);
  t.Field("isPremiumCurrency", &Currency::isPremiumCurrency);
  t.Field("canBeConverted", &Currency::canBeConverted);
  t.Field("conversions", &Currency::conversions);
}

std::string Currency::FormatAmount(int amount) const {
  std::string number;
  if (useThousandSeparator) {
    // Widened first because negating the lowest int, -2147483648, would overflow in 32 bits.
    const int64_t wide = amount;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    if (wide < 0) number += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
      // A separator goes in where the digits left are a multiple of three: "1234567" gets one at i
      // = 1 (six left) and i = 4 (three left). Without i > 0, "123456" would start with one.
      if (i > 0 && (digits.size() - i) % 3 == 0) number += thousandSeparator;
      number += digits[i];
    }
  } else {
    number = std::to_string(amount);
  }
  return eng::Format(displayFormat, number);
}

std::string Currency::GetShortFormat(int amount) const {
  const float value = static_cast<float>(amount);
  // Largest threshold first, since 2300000 would also pass the test for thousands.
  if (amount >= 1000000000) return eng::Format("{0:F1}B", value / 1e9f);
  if (amount >= 1000000) return eng::Format("{0:F1}M", value / 1e6f);
  if (amount >= 1000) return eng::Format("{0:F1}K", value / 1e3f);
  return std::to_string(amount);
}

int ConvertedAmount(float rate, int amount) {
  const float product = rate * static_cast<float>(amount);
  // An infinite rate times 0 lands here.
  if (std::isnan(product)) return 0;
  const float floored = std::floor(product);
  // Casting an out-of-range float to int is undefined, so both ends are caught before the cast.
  // The bound is 2^31 because float cannot hold 2147483647.
  if (floored >= 2147483648.f) return INT32_MAX;
  if (floored <= -2147483648.f) return INT32_MIN;
  // Fractions are dropped downwards: rate 0.01 and amount 150 give 1.5, hence 1.
  return static_cast<int>(floored);
}

}  // namespace CurrencySystem
