#pragma once
// The player's balances: one amount per currency, a serialisable mirror of them (one row per
// currency, in the order the currencies first got a balance), and one event per change.
//
// Rules:
//   - A missing currency (null) counts as balance 0 everywhere: sets, adds and conversions
//     ignore it; spending a positive amount of it fails with OnInsufficientFunds.
//   - Balances written by a set, an add or a spend lie in 0..maxAmount of their currency; sums
//     never wrap. Starting amounts and loaded amounts are taken as they are until the next
//     change of that currency (the manager holds loaded ones to the caps: ClampLoadedAmounts).
//   - For every currency with a balance, the first row of that currency holds the same amount.
//     Rows whose currency is missing, and second rows of a currency configured twice, carry no
//     balance; they stay in the list and are stored again.
//
// Events run synchronously, in subscription order, inside the operation that raised them:
//   OnCurrencyChanged(currency, new amount)  after every set, add and successful spend
//   OnCurrencyAdded(currency, amount)        after an add (the amount asked for, also when the
//                                            cap cut the credit)
//   OnCurrencySpent(currency, amount)        after a successful spend
//   OnInsufficientFunds(currency)            when a spend is refused
// Loading, defaults and Clear raise nothing.
//
// Stored text (ToJson/FromJson), compact JSON:
//   {"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":120}, ...]}
// A row whose currency is missing is written with an empty code.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "game/CurrencySystem/Currency.h"

namespace CurrencySystem {

// Balances by currency, in the order the currencies first got a balance; each currency at most
// once.
using CurrencyAmounts = std::vector<std::pair<CurrencyPtr, int>>;

// The amount of `currency` in `amounts`, or 0.
int AmountIn(const CurrencyAmounts& amounts, const Currency* currency);

class CurrencyWallet {
 public:
  struct CurrencyData {
    CurrencyData() = default;
    CurrencyData(CurrencyPtr currency, int amount) : currency(std::move(currency)), amount(amount) {}
    CurrencyPtr currency;  // missing in rows read from storage that did not resolve
    int amount = 0;
    static void Reflect(eng::TypeBuilder<CurrencyData>& t);
  };

  static void Reflect(eng::TypeBuilder<CurrencyWallet>& t);

  // 0 for a missing currency or one without a balance.
  int GetAmount(const CurrencyPtr& currency) const;
  bool HasAmount(const CurrencyPtr& currency, int amount) const { return GetAmount(currency) >= amount; }

  // The balance becomes `amount` limited to 0..maxAmount; OnCurrencyChanged.
  void SetCurrency(const CurrencyPtr& currency, int amount);
  // Adds a positive amount (up to the cap); 0 or less does nothing and raises nothing.
  void AddCurrency(const CurrencyPtr& currency, int amount);
  // Spends when the balance covers the amount (OnCurrencyChanged, OnCurrencySpent), else raises
  // OnInsufficientFunds and returns false. The sign is not tested: 0 always succeeds and a
  // negative amount raises the balance by its magnitude, up to the cap.
  bool TrySpend(const CurrencyPtr& currency, int amount);
  // Converts by the first rule of `from` (in order) whose target is `to`, whose minimum the
  // amount meets and whose spend succeeds; a refused spend raises OnInsufficientFunds and moves
  // on to the next rule. The credit is floor(rate × amount); a credit of 0 adds nothing. False
  // when either currency is missing, `from` cannot be converted, or no rule succeeded.
  bool TryConvert(const CurrencyPtr& from, const CurrencyPtr& to, int amount);

  // A copy of all balances; changing it does not touch the wallet.
  CurrencyAmounts GetAllCurrencies() const { return currencies; }
  const std::vector<CurrencyData>& CurrencyDataList() const { return currencyDataList; }

  // Empties the wallet, then gives each present entry its starting amount (not clamped) and a
  // row, in order; an entry that stands twice gets two rows. Raises nothing.
  void InitializeWithDefaults(const std::vector<CurrencyPtr>& availableCurrencies);
  // Rebuilds the balances from the rows (a later row of a currency overwrites an earlier one);
  // rows without a currency are skipped. Raises nothing.
  void Initialize();
  // Empties the balances and the rows; raises nothing.
  void Clear();

  std::string ToJson() const;
  // Replaces the rows by those of `json` (codes resolved against `known`: the first present
  // currency with an equal code; others stay missing), then Initialize(). A text that is not a
  // stored wallet (not JSON, not an object, an object of other members without
  // "currencyDataList", a member of the wrong type) leaves the wallet untouched and returns false
  // with `error` set; "{}" is an empty wallet. The text is read as every stored record is (the
  // engine's strict JSON reader), so `error` starts with "source:line:col (at /pointer)".
  bool FromJson(const std::string& json, const std::vector<CurrencyPtr>& known = {},
                std::string* error = nullptr, const std::string& source = "wallet");
  // Holds the amount of every row whose currency is present to 0..maxAmount, then Initialize()
  // when one changed. Returns one line per change: "GEM amount 2147483647 is outside 0..99999;
  // using 99999". Raises nothing.
  std::vector<std::string> ClampLoadedAmounts();

  eng::Event<const CurrencyPtr&, int> OnCurrencyChanged;
  eng::Event<const CurrencyPtr&, int> OnCurrencyAdded;
  eng::Event<const CurrencyPtr&, int> OnCurrencySpent;
  eng::Event<const CurrencyPtr&> OnInsufficientFunds;

 private:
  void ModifyCurrency(const CurrencyPtr& currency, int delta);
  void UpdateDataList(const CurrencyPtr& currency, int amount);
  int* Find(const Currency* currency);

  CurrencyAmounts currencies;
  std::vector<CurrencyData> currencyDataList;
};

// The first present currency of `list` whose code equals `code` (exact), or null.
CurrencyPtr FindByCode(const std::vector<CurrencyPtr>& list, const std::string& code);

}  // namespace CurrencySystem
