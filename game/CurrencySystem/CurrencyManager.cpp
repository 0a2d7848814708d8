/*
 * Owns the player's wallet for the running game, fills it from the key-value store or from the
 * starting amounts, and passes the wallet's events on to its own listeners. Start-up can come from
 * the creation step or from the first Instance() call, and a flag makes the second arrival
 * harmless. Operations that take a currency code look up the record and hand over to the overload
 * taking that record. Those overloads let the wallet do the work, and the changing ones then call
 * Store().
 */
#include "game/CurrencySystem/CurrencyManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"

namespace CurrencySystem {

void CurrencyManager::Reflect(eng::TypeBuilder<CurrencyManager>& t) {
  t.Menu("Currency System/Currency Manager");
  t.Field("availableCurrencies", &CurrencyManager::availableCurrencies);
  t.Field("saveToKeyValueStore", &CurrencyManager::saveToKeyValueStore);
  t.Field("saveKey", &CurrencyManager::saveKey);
  t.State("playerWallet", &CurrencyManager::playerWallet);
  t.Method("ResetWallet", &CurrencyManager::ResetWallet);
  t.Method("DeleteSaveData", &CurrencyManager::DeleteSaveData);
  t.Method("Debug_Add100ToAll", &CurrencyManager::Debug_Add100ToAll);
  t.Method("Debug_LogAllCurrencies", &CurrencyManager::Debug_LogAllCurrencies);
  t.Command("Add 100 to All Currencies", &CurrencyManager::Debug_Add100ToAll);
  t.Command("Log All Currencies", &CurrencyManager::Debug_LogAllCurrencies);
}

// ---------------------------------------------------------------- instance and start-up

CurrencyManager* CurrencyManager::Instance() {
  CurrencyManager* live = instance.Instance();
  // A manager found before its own creation step ran gets its wallet now, so no caller sees it
  // empty; its creation step then finds the wallet there.
  if (live && !live->walletInitialized) live->StartUp();
  return live;
}

void CurrencyManager::OnCreate() { StartUp(); }

void CurrencyManager::StartUp() {
  // A manager the slot does not accept stops here, so its wallet stays unfilled and it subscribes
  // to nothing.
  if (!instance.Adopt(*this)) return;
  if (!walletInitialized) InitializeWallet();
}

void CurrencyManager::OnDestroy() {
  // The relay handles are filled in only by InitializeWallet, so without it there is nothing to
  // unsubscribe. The handlers capture this, which is why they must not outlive the manager.
  if (!walletInitialized) return;
  playerWallet.OnCurrencyChanged.Unsubscribe(relays[0]);
  playerWallet.OnCurrencyAdded.Unsubscribe(relays[1]);
  playerWallet.OnCurrencySpent.Unsubscribe(relays[2]);
  playerWallet.OnInsufficientFunds.Unsubscribe(relays[3]);
}

void CurrencyManager::InitializeWallet() {
  // Set before the wallet is filled, so that an Instance() call made during loading does not begin
  // a second start-up.
  walletInitialized = true;
  if (saveToKeyValueStore && engine().store().HasKey(saveKey)) LoadWallet();
  else playerWallet.InitializeWithDefaults(availableCurrencies);
  // Subscribing comes after the wallet is filled, so events raised while loading or applying
  // defaults do not reach this manager's listeners.
  relays[0] = playerWallet.OnCurrencyChanged.Subscribe(
      [this](const CurrencyPtr& c, int v) { HandleCurrencyChanged(c, v); });
  relays[1] = playerWallet.OnCurrencyAdded.Subscribe(
      [this](const CurrencyPtr& c, int v) { HandleCurrencyAdded(c, v); });
  relays[2] = playerWallet.OnCurrencySpent.Subscribe(
      [this](const CurrencyPtr& c, int v) { HandleCurrencySpent(c, v); });
  relays[3] = playerWallet.OnInsufficientFunds.Subscribe(
      [this](const CurrencyPtr& c) { HandleInsufficientFunds(c); });
}

// Ends with a usable wallet in each case: a missing key gives the starting amounts, readable text
// gives the stored amounts, and anything else is logged as an error and gives the starting
// amounts.
void CurrencyManager::LoadWallet() {
  eng::KeyValueStore& store = engine().store();
  std::string error;
  // Looks at the raw value instead of asking for a string, so that a number stored under the key
  // can be told apart from text and named in the error.
  auto it = store.values().find(saveKey);
  if (it == store.values().end()) {
    playerWallet.InitializeWithDefaults(availableCurrencies);
    return;
  }
  if (const std::string* text = std::get_if<std::string>(&it->second)) {
    if (playerWallet.FromJson(*text, availableCurrencies, &error, store.path() + " (" + saveKey + ")")) {
      // Readable text may still hold amounts that have to be adjusted; each adjustment is logged
      // and the load still counts as successful.
      for (const std::string& change : playerWallet.ClampLoadedAmounts())
        eng::Log::Warning(eng::Format("CurrencyManager: the stored wallet \"{0}\" in {1}: stored {2}", saveKey,
                                      store.path(), change));
      return;
    }
  } else {
    error = std::holds_alternative<int>(it->second) ? "it holds an integer, not text" : "it holds a number, not text";
  }
  // Keep what could not be read, as it was stored: the next store would otherwise overwrite it.
  // Each unreadable text gets a key of its own, so a later one never replaces an earlier one.
  const std::string keep = store.KeepAside(saveKey, saveKey + ".unreadable");
  eng::Log::Error(eng::Format("CurrencyManager: the stored wallet \"{0}\" in {1} cannot be read ({2}); "
                              "starting from the starting amounts, the stored value is kept under \"{3}\"",
                              saveKey, store.path(), error, keep));
  // Fills the wallet in memory without calling Store(), so the starting amounts are not written by
  // this function.
  playerWallet.InitializeWithDefaults(availableCurrencies);
}

// Writes the whole wallet as one JSON text, replacing the previous one under the key. Save() has
// to follow SetString so that it includes the new text.
void CurrencyManager::SaveWallet() {
  eng::KeyValueStore& store = engine().store();
  store.SetString(saveKey, playerWallet.ToJson());
  store.Save();
}

// ---------------------------------------------------------------- relays

void CurrencyManager::HandleCurrencyChanged(const CurrencyPtr& currency, int newAmount) {
  OnCurrencyChanged(currency, newAmount);
}

void CurrencyManager::HandleCurrencyAdded(const CurrencyPtr& currency, int amount) {
  OnCurrencyAdded(currency, amount);
}

void CurrencyManager::HandleCurrencySpent(const CurrencyPtr& currency, int amount) {
  OnCurrencySpent(currency, amount);
}

void CurrencyManager::HandleInsufficientFunds(const CurrencyPtr& currency) {
  OnInsufficientFunds(currency);
  // Listeners are told even when the currency is null; only the warning needs a record to take the
  // name from.
  if (currency) eng::Log::Warning("Insufficient " + currency->CurrencyName() + " funds!");
}

// ---------------------------------------------------------------- operations

CurrencyPtr CurrencyManager::GetCurrencyByCode(const std::string& code) const {
  return FindByCode(availableCurrencies, code);
}

int CurrencyManager::GetAmount(const CurrencyPtr& currency) const { return playerWallet.GetAmount(currency); }

int CurrencyManager::GetAmount(const std::string& currencyCode) const {
  CurrencyPtr c = GetCurrencyByCode(currencyCode);
  // An unknown code gives 0, which a caller cannot tell from a known currency with nothing in it.
  return c ? GetAmount(c) : 0;
}

bool CurrencyManager::HasAmount(const CurrencyPtr& currency, int amount) const {
  return playerWallet.HasAmount(currency, amount);
}

bool CurrencyManager::HasAmount(const std::string& currencyCode, int amount) const {
  CurrencyPtr c = GetCurrencyByCode(currencyCode);
  // An unknown code fails even for an amount of 0.
  return c && HasAmount(c, amount);
}

bool CurrencyManager::TrySpend(const CurrencyPtr& currency, int amount) {
  // A refused spend returns before Store(), so the store is touched only after a successful one.
  if (!playerWallet.TrySpend(currency, amount)) return false;
  Store();
  return true;
}

bool CurrencyManager::TrySpend(const std::string& currencyCode, int amount) {
  CurrencyPtr c = GetCurrencyByCode(currencyCode);
  return c && TrySpend(c, amount);
}

void CurrencyManager::AddCurrency(const CurrencyPtr& currency, int amount) {
  playerWallet.AddCurrency(currency, amount);
  // Runs whatever the wallet did with the amount, since no result is checked here.
  Store();
}

void CurrencyManager::AddCurrency(const std::string& currencyCode, int amount) {
  if (CurrencyPtr c = GetCurrencyByCode(currencyCode)) AddCurrency(c, amount);
}

void CurrencyManager::SetCurrency(const CurrencyPtr& currency, int amount) {
  playerWallet.SetCurrency(currency, amount);
  Store();
}

void CurrencyManager::SetCurrency(const std::string& currencyCode, int amount) {
  if (CurrencyPtr c = GetCurrencyByCode(currencyCode)) SetCurrency(c, amount);
}

// The wallet reports only success or failure, so the amount received is worked out again here for
// the event. It comes from the first rule naming the target and is not measured from the wallet:
// 250 at rate 0.01 is announced as 2.
bool CurrencyManager::TryConvert(const CurrencyPtr& from, const CurrencyPtr& to, int amount) {
  if (!playerWallet.TryConvert(from, to, amount)) return false;
  int toAmount = 0;
  // Reading from is left until the wallet has accepted the conversion.
  for (const CurrencyConversion& rule : from->Conversions())
    if (rule.targetCurrency.get() == to) {
      toAmount = ConvertedAmount(rule.conversionRate, amount);
      break;
    }
  // Raised before Store(), so listeners see the converted wallet and any change they make to it in
  // response is there when Store() runs.
  OnCurrencyConverted(from, to, amount, toAmount);
  Store();
  return true;
}

bool CurrencyManager::TryConvert(const std::string& fromCode, const std::string& toCode, int amount) {
  CurrencyPtr from = GetCurrencyByCode(fromCode);
  CurrencyPtr to = GetCurrencyByCode(toCode);
  // Both codes must be known, otherwise the wallet is not asked at all.
  return from && to && TryConvert(from, to, amount);
}

void CurrencyManager::ResetWallet() {
  // Replaces the current amounts at once; the Store() call after it passes the reset on to the
  // saved state.
  playerWallet.InitializeWithDefaults(availableCurrencies);
  Store();
}

// Removes only the stored entry. The wallet in memory keeps its amounts, so a later save creates
// the key again, and text set aside as unreadable stays where it is.
void CurrencyManager::DeleteSaveData() {
  eng::KeyValueStore& store = engine().store();
  if (!store.HasKey(saveKey)) return;
  store.DeleteKey(saveKey);
  store.Save();
}

void CurrencyManager::Debug_Add100ToAll() {
  // Goes through AddCurrency, so Store() is called once per currency, not once at the end.
  for (const CurrencyPtr& c : availableCurrencies) AddCurrency(c, 100);
}

void CurrencyManager::Debug_LogAllCurrencies() {
  for (auto& [c, amount] : GetAllCurrencies()) eng::Log::Info(eng::Format("{0}: {1}", c->CurrencyName(), amount));
}

}  // namespace CurrencySystem
