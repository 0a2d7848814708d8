/*
 * Keeps two lists in step: the balances that operations read and the rows that are stored. Adds,
 * spends and conversions all write through SetCurrency, which clamps, updates both lists and
 * raises the change event before the caller raises its own. Loading runs the other way: text
 * becomes rows, and the balances are rebuilt from them. Balances are found by a linear scan on
 * pointer identity, not on the code.
 */
#include "game/CurrencySystem/CurrencyWallet.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/data/format.h"
#include "engine/data/json.h"

namespace CurrencySystem {

namespace {

// v limited to 0..max, tested in that order (below 0 gives 0, otherwise above max gives max).
int ClampToCap(int64_t v, int max) {
  // The 64-bit parameter takes sums an int cannot hold: 2147483647 + 100 arrives as 2147483747 and
  // leaves as max.
  if (v < 0) return 0;
  if (v > max) return max;
  return static_cast<int>(v);
}

}  // namespace

int AmountIn(const CurrencyAmounts& amounts, const Currency* currency) {
  for (auto& [c, amount] : amounts)
    if (c.get() == currency) return amount;
  return 0;
}

// The first match wins, so of two currencies that share a code the later one cannot be reached
// here.
CurrencyPtr FindByCode(const std::vector<CurrencyPtr>& list, const std::string& code) {
  for (const CurrencyPtr& c : list)
    if (c && c->CurrencyCode() == code) return c;
  return nullptr;
}

void CurrencyWallet::CurrencyData::Reflect(eng::TypeBuilder<CurrencyData>& t) {
  t.Field("currency", &CurrencyData::currency);
  t.Field("amount", &CurrencyData::amount);
}

// Only the rows are reflected, not the balances; rows filled in through reflection need
// Initialize() before GetAmount sees them.
void CurrencyWallet::Reflect(eng::TypeBuilder<CurrencyWallet>& t) {
  t.Field("currencyDataList", &CurrencyWallet::currencyDataList);
}

// The pointer leads into the vector, so it holds only until the next entry is appended or the list
// is cleared.
int* CurrencyWallet::Find(const Currency* currency) {
  for (auto& [c, amount] : currencies)
    if (c.get() == currency) return &amount;
  return nullptr;
}

int CurrencyWallet::GetAmount(const CurrencyPtr& currency) const {
  if (!currency) return 0;
  return AmountIn(currencies, currency.get());
}

void CurrencyWallet::SetCurrency(const CurrencyPtr& currency, int amount) {
  if (!currency) return;
  const int v = ClampToCap(amount, currency->MaxAmount());
  if (int* held = Find(currency.get())) {
    *held = v;
    UpdateDataList(currency, v);
  } else {
    currencies.emplace_back(currency, v);
    currencyDataList.emplace_back(currency, v);
  }
  // Raised after both lists are written, so a handler that reads the wallet sees the new balance.
  // It also fires when the value did not change.
  OnCurrencyChanged(currency, v);
}

void CurrencyWallet::UpdateDataList(const CurrencyPtr& currency, int amount) {
  for (CurrencyData& row : currencyDataList)
    if (row.currency == currency) {
      row.amount = amount;
      return;
    }
  currencyDataList.emplace_back(currency, amount);
}

void CurrencyWallet::ModifyCurrency(const CurrencyPtr& currency, int delta) {
  if (!currency) return;
  const int64_t sum = int64_t(GetAmount(currency)) + int64_t(delta);
  SetCurrency(currency, ClampToCap(sum, currency->MaxAmount()));
}

void CurrencyWallet::AddCurrency(const CurrencyPtr& currency, int amount) {
  if (amount <= 0 || !currency) return;
  // With balance 950 and cap 999, adding 100 stores 999 and raises OnCurrencyChanged with 999,
  // then OnCurrencyAdded with 100.
  ModifyCurrency(currency, amount);
  OnCurrencyAdded(currency, amount);
}

bool CurrencyWallet::TrySpend(const CurrencyPtr& currency, int amount) {
  const int balance = GetAmount(currency);
  if (balance < amount) {
    OnInsufficientFunds(currency);
    return false;
  }
  // A null currency gets this far only with an amount of 0 or less, since its balance reads 0;
  // nothing is written, but OnCurrencySpent is still raised.
  if (currency) {
    // -amount in 64 bits: the sign is not tested, and INT_MIN has no 32-bit negation.
    const int64_t sum = int64_t(balance) - int64_t(amount);
    SetCurrency(currency, ClampToCap(sum, currency->MaxAmount()));
  }
  OnCurrencySpent(currency, amount);
  return true;
}

bool CurrencyWallet::TryConvert(const CurrencyPtr& from, const CurrencyPtr& to, int amount) {
  if (!from || !to || !from->CanBeConverted()) return false;
  for (const CurrencyConversion& rule : from->Conversions()) {
    if (rule.targetCurrency.get() != to || amount < rule.minimumAmount) continue;
    // The spend comes before the credit, so a refusal leaves nothing to undo. At a rate of 0.5, an
    // amount of 25 spends 25 and credits 12.
    if (!TrySpend(from, amount)) continue;
    AddCurrency(to, ConvertedAmount(rule.conversionRate, amount));
    return true;
  }
  return false;
}

void CurrencyWallet::InitializeWithDefaults(const std::vector<CurrencyPtr>& availableCurrencies) {
  Clear();
  for (const CurrencyPtr& c : availableCurrencies) {
    if (!c) continue;
    // Overwriting an entry already there keeps each currency at one balance, as the lookups
    // expect.
    if (int* held = Find(c.get())) *held = c->StartingAmount();
    else currencies.emplace_back(c, c->StartingAmount());
    currencyDataList.emplace_back(c, c->StartingAmount());
  }
}

void CurrencyWallet::Initialize() {
  currencies.clear();
  for (const CurrencyData& row : currencyDataList) {
    if (!row.currency) continue;
    if (int* held = Find(row.currency.get())) *held = row.amount;
    else currencies.emplace_back(row.currency, row.amount);
  }
}

std::vector<std::string> CurrencyWallet::ClampLoadedAmounts() {
  std::vector<std::string> changes;
  for (CurrencyData& row : currencyDataList) {
    if (!row.currency) continue;
    const int held = ClampToCap(row.amount, row.currency->MaxAmount());
    if (held == row.amount) continue;
    changes.push_back(eng::Format("{0} amount {1} is outside 0..{2}; using {3}", row.currency->CurrencyCode(),
                                  row.amount, row.currency->MaxAmount(), held));
    row.amount = held;
  }
  // One rebuild after the loop carries all corrected rows into the balances. With a cap of 999,
  // rows of 1200 and -5 become 999 and 0.
  if (!changes.empty()) Initialize();
  return changes;
}

// Both lists go together; rows left behind would still be written by ToJson.
void CurrencyWallet::Clear() {
  currencies.clear();
  currencyDataList.clear();
}

std::string CurrencyWallet::ToJson() const {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const CurrencyData& row : currencyDataList) {
    nlohmann::ordered_json r;
    // An unresolved row keeps its amount under an empty code, and FromJson reads that back as a
    // row without a currency.
    r["currency"]["currencyCode"] = row.currency ? row.currency->CurrencyCode() : std::string();
    r["amount"] = row.amount;
    rows.push_back(std::move(r));
  }
  nlohmann::ordered_json top;
  top["currencyDataList"] = std::move(rows);
  // Invalid UTF-8 in a code is replaced rather than thrown on; codes are designer text.
  return top.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool CurrencyWallet::FromJson(const std::string& json, const std::vector<CurrencyPtr>& known,
                              std::string* error, const std::string& source) {
  std::optional<eng::JsonDoc> doc;
  // Every message starts with where it points: "source:line:col (at /pointer): what is wrong".
  auto fail = [&](const std::string& pointer, const std::string& why) {
    if (error) *error = doc->Where(pointer) + ": " + why;
    return false;
  };
  std::string parseError;
  doc = eng::ParseJson(json, source, &parseError);
  if (!doc) {
    // The reader says "source:line:col: reason"; the wallet's own word for it leads the reason.
    if (error) {
      // The search starts past the source name, which may itself contain ": ". For "wallet:1:5:
      // bad token" it finds index 10, giving "wallet:1:5: not JSON (bad token)".
      const size_t colon = parseError.find(": ", source.size());
      *error = colon == std::string::npos
                   ? source + ": not JSON (" + parseError + ")"
                   : parseError.substr(0, colon) + ": not JSON (" + parseError.substr(colon + 2) + ")";
    }
    return false;
  }
  const nlohmann::json& top = doc->root;
  if (!top.is_object()) return fail("", "expected a JSON object");
  std::vector<CurrencyData> rows;
  // "{}" is an empty wallet; an object of other members without the list is some other text.
  if (auto list = top.find("currencyDataList"); list == top.end()) {
    if (!top.empty()) return fail("", "not a stored wallet: no \"currencyDataList\" among its members");
  } else {
    if (!list->is_array()) return fail("/currencyDataList", "\"currencyDataList\" is not a list");
    for (size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& row = (*list)[i];
      const std::string at = "\"currencyDataList\" row " + std::to_string(i);
      const std::string rowPointer = "/currencyDataList/" + std::to_string(i);
      if (!row.is_object()) return fail(rowPointer, at + " is not an object");
      // An absent "currency" or "currencyCode" is no error: the code stays empty and the row is
      // kept without a currency. An absent amount reads as 0.
      std::string code;
      if (auto cur = row.find("currency"); cur != row.end()) {
        if (!cur->is_object()) return fail(rowPointer + "/currency", at + ": \"currency\" is not an object");
        if (auto c = cur->find("currencyCode"); c != cur->end()) {
          if (!c->is_string())
            return fail(rowPointer + "/currency/currencyCode", at + ": \"currencyCode\" is not a string");
          code = c->get<std::string>();
        }
      }
      int amount = 0;
      if (auto a = row.find("amount"); a != row.end()) {
        const std::string amountPointer = rowPointer + "/amount";
        if (!a->is_number_integer()) return fail(amountPointer, at + ": \"amount\" is not an integer");
        // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would
        // turn into -1 and pass the range test.
        if (a->is_number_unsigned() ? a->get<uint64_t>() > uint64_t(INT32_MAX)
                                    : (a->get<int64_t>() < INT32_MIN || a->get<int64_t>() > INT32_MAX))
          return fail(amountPointer, at + ": \"amount\" is outside the 32-bit range");
        amount = static_cast<int>(a->get<int64_t>());
      }
      // An empty code is not looked up, so it cannot match a configured currency whose own code is
      // empty.
      rows.emplace_back(code.empty() ? nullptr : FindByCode(known, code), amount);
    }
  }
  // The rows were gathered in a local list, so a failure above leaves the wallet as it was; from
  // here on nothing is refused.
  currencyDataList = std::move(rows);
  Initialize();
  return true;
}

}  // namespace CurrencySystem
