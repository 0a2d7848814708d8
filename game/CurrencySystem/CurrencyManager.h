#pragma once
// The one way to the player's balances. Owns the single wallet, survives scene loads, stores the
// wallet in the persistent store after every change, offers every wallet operation by currency
// and by currency code, and relays the wallet's events, adding one for conversions.
//
// Instance(): the live manager; else the first manager found in the loaded scenes (whose wallet
// is initialised at once if its own creation step has not run yet); else a new object
// "CurrencyManager" with an empty manager (no currencies configured). A manager created while
// another is live destroys its own object. The wallet is initialised exactly once per manager:
// from the stored text under `saveKey` when `saveToKeyValueStore` is on and the key exists, else
// from the starting amounts of `availableCurrencies`. Neither raises an event.
//
// Order within one operation: the wallet changes, OnCurrencyChanged, then OnCurrencyAdded or
// OnCurrencySpent, then (conversions) OnCurrencyConverted, and only then the store (when
// `saveToKeyValueStore` is on): the text under `saveKey`, then a flush to disk. A refused spend
// raises OnInsufficientFunds, logs the warning "Insufficient <name> funds!" and stores nothing.
// Operations by a code that no configured currency has read 0 or false and change nothing.
//
// A stored text that is not a wallet is reported as an error naming the key; the wallet starts
// from the starting amounts and the unreadable text is kept under "<saveKey>.unreadable" (a later
// unreadable text under "<saveKey>.unreadable-2", "-3", ...), so no store loses it; the kept texts
// stay until the store is cleared.
#include <memory>
#include <string>
#include <vector>

#include "InstanceSlot.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "game/CurrencySystem/CurrencyWallet.h"

namespace CurrencySystem {

class CurrencyManager : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CurrencyManager>& t);

  // Null only when no engine exists.
  static CurrencyManager* Instance();

  const std::vector<CurrencyPtr>& AvailableCurrencies() const { return availableCurrencies; }

  int GetAmount(const CurrencyPtr& currency) const;
  int GetAmount(const std::string& currencyCode) const;
  bool HasAmount(const CurrencyPtr& currency, int amount) const;
  bool HasAmount(const std::string& currencyCode, int amount) const;
  // Stores only after a success.
  bool TrySpend(const CurrencyPtr& currency, int amount);
  bool TrySpend(const std::string& currencyCode, int amount);
  // Store afterwards in every case (also when the wallet ignored the call).
  void AddCurrency(const CurrencyPtr& currency, int amount);
  void AddCurrency(const std::string& currencyCode, int amount);
  void SetCurrency(const CurrencyPtr& currency, int amount);
  void SetCurrency(const std::string& currencyCode, int amount);
  // The wallet's conversion; on success OnCurrencyConverted(from, to, amount, toAmount), where
  // toAmount comes from the first rule of `from` whose target is `to` (its minimum not
  // consulted), then the store.
  bool TryConvert(const CurrencyPtr& from, const CurrencyPtr& to, int amount);
  bool TryConvert(const std::string& fromCode, const std::string& toCode, int amount);

  // The first present configured currency whose code equals `code` (exact), or null.
  CurrencyPtr GetCurrencyByCode(const std::string& code) const;
  CurrencyAmounts GetAllCurrencies() const { return playerWallet.GetAllCurrencies(); }
  const CurrencyWallet& Wallet() const { return playerWallet; }

  // The starting amounts again, stored; raises no event.
  void ResetWallet();
  // Deletes the stored wallet (and flushes) when the key exists; the balances in memory stay.
  void DeleteSaveData();
  // Designer tools.
  void Debug_Add100ToAll();
  void Debug_LogAllCurrencies();

  eng::Event<const CurrencyPtr&, int> OnCurrencyChanged;
  eng::Event<const CurrencyPtr&, int> OnCurrencyAdded;
  eng::Event<const CurrencyPtr&, int> OnCurrencySpent;
  eng::Event<const CurrencyPtr&> OnInsufficientFunds;
  eng::Event<const CurrencyPtr&, const CurrencyPtr&, int, int> OnCurrencyConverted;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void StartUp();
  void InitializeWallet();
  void LoadWallet();
  void SaveWallet();
  void Store() {
    if (saveToKeyValueStore) SaveWallet();
  }
  void HandleCurrencyChanged(const CurrencyPtr& currency, int newAmount);
  void HandleCurrencyAdded(const CurrencyPtr& currency, int amount);
  void HandleCurrencySpent(const CurrencyPtr& currency, int amount);
  void HandleInsufficientFunds(const CurrencyPtr& currency);

  inline static InstanceSlot<CurrencyManager> instance{
      {.search = true, .create = true, .keepAcrossLoads = true, .objectName = "CurrencyManager"}};

  // Configuration
  std::vector<CurrencyPtr> availableCurrencies;
  bool saveToKeyValueStore = true;
  std::string saveKey = "PlayerWallet";
  // Debug
  CurrencyWallet playerWallet;

  bool walletInitialized = false;
  eng::EventToken relays[4];
};

}  // namespace CurrencySystem
