/*
 * Drives the currency manager through typical game moments: rewards, purchases, battles,
 * conversions and checkpoints. The action methods fetch the manager on each call, and without one
 * they return or log their failure text. From the first frame until destruction, four
 * subscriptions turn the manager's events into log lines, so one action can log from a handler as
 * well as from its own method. Checkpoints are stored as one integer per currency, apart from the
 * wallet's own text.
 */
#include "game/CurrencySystem/Examples/CurrencySystemExample.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/math/mathf.h"

using CurrencySystem::CurrencyManager;
using CurrencySystem::CurrencyPtr;

namespace {
// The result is a reference, so the null case needs a string that outlives the call; a local one
// would be gone on return.
const std::string& NameOf(const CurrencyPtr& c) {
  static const std::string none;
  return c ? c->CurrencyName() : none;
}
}  // namespace

void CurrencySystemExample::Reflect(eng::TypeBuilder<CurrencySystemExample>& t) {
  t.Menu("Currency System/Currency System Example");
  t.Field("goldCurrency", &CurrencySystemExample::goldCurrency);
  t.Field("gemCurrency", &CurrencySystemExample::gemCurrency);
  t.Field("energyCurrency", &CurrencySystemExample::energyCurrency);
  t.Field("shopItems", &CurrencySystemExample::shopItems);
  t.Method("GiveLoginReward", &CurrencySystemExample::GiveLoginReward);
  t.Method("OnLevelComplete", &CurrencySystemExample::OnLevelComplete);
  t.Method("StartBattle", &CurrencySystemExample::StartBattle);
  t.Method("ConvertGoldToGems", &CurrencySystemExample::ConvertGoldToGems);
  t.Method("PurchasePremiumItem", &CurrencySystemExample::PurchasePremiumItem);
  t.Method("ClaimDailyBonus", &CurrencySystemExample::ClaimDailyBonus);
  t.Method("SaveCheckpoint", &CurrencySystemExample::SaveCheckpoint);
  t.Method("RestoreCheckpoint", &CurrencySystemExample::RestoreCheckpoint);
}

void CurrencySystemExample::OnFirstFrame() {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  // Remembered so that OnDestroy unsubscribes from this same manager.
  subscribedTo = m;
  tokens[0] = m->OnCurrencyAdded.Subscribe([this](const CurrencyPtr& c, int a) { HandleCurrencyAdded(c, a); }, this);
  tokens[1] = m->OnCurrencySpent.Subscribe([this](const CurrencyPtr& c, int a) { HandleCurrencySpent(c, a); }, this);
  tokens[2] = m->OnInsufficientFunds.Subscribe([this](const CurrencyPtr& c) { HandleInsufficientFunds(c); }, this);
  tokens[3] = m->OnCurrencyConverted.Subscribe(
      [this](const CurrencyPtr& f, const CurrencyPtr& to, int a, int b) { HandleCurrencyConverted(f, to, a, b); }, this);
}

void CurrencySystemExample::OnDestroy() {
  // Instance() is not used here because it may create a manager, or find a different one to which
  // these tokens do not belong.
  CurrencyManager* m = subscribedTo.get();
  if (!m) return;
  m->OnCurrencyAdded.Unsubscribe(tokens[0]);
  m->OnCurrencySpent.Unsubscribe(tokens[1]);
  m->OnInsufficientFunds.Unsubscribe(tokens[2]);
  m->OnCurrencyConverted.Unsubscribe(tokens[3]);
}

void CurrencySystemExample::GiveLoginReward() {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  m->AddCurrency(goldCurrency, 100);
  m->AddCurrency(gemCurrency, 10);
  // Looked up by code, so this adds nothing unless a configured currency has exactly the code
  // "ENERGY".
  m->AddCurrency("ENERGY", 50);
}

void CurrencySystemExample::OnLevelComplete(int levelDifficulty) {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  // The 32-bit product, computed without signed overflow (it wraps as two's complement would).
  const int gold = static_cast<int>(static_cast<uint32_t>(levelDifficulty) * 50u);
  // Difficulty 4 gives 200 gold and 5 gems, 3 gives 150 gold and no gems. Difficulty -1 gives -50,
  // which the wallet ignores.
  m->AddCurrency("GOLD", gold);
  if (levelDifficulty > 3) m->AddCurrency("GEM", 5);
}

void CurrencySystemExample::PurchaseUpgrade(const std::string& upgradeName, int cost) {
  CurrencyManager* m = CurrencyManager::Instance();
  if (m && m->TrySpend(goldCurrency, cost)) eng::Log::Info("Successfully purchased " + upgradeName + "!");
  else eng::Log::Info("Not enough gold for " + upgradeName + "!");
}

void CurrencySystemExample::StartBattle() {
  CurrencyManager* m = CurrencyManager::Instance();
  if (m && m->TrySpend("ENERGY", 10)) eng::Log::Info("Battle started!");
  else eng::Log::Info("Not enough energy!");
}

void CurrencySystemExample::ConvertGoldToGems() {
  CurrencyManager* m = CurrencyManager::Instance();
  // The credit depends on the rule: a rate of 0.125 turns 1000 gold into 125 gems. The failure
  // text also covers a missing rule, an unmet minimum and a short balance.
  if (m && m->TryConvert(goldCurrency, gemCurrency, 1000)) eng::Log::Info("Successfully converted gold to gems!");
  else eng::Log::Info("Conversion failed!");
}

void CurrencySystemExample::PurchasePremiumItem() {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  // Both balances are tested before either spend, so a shortage of one currency does not cost the
  // player the other. With 600 gold and 5 gems nothing is spent and only the gem message appears.
  const bool gold = m->HasAmount("GOLD", 500);
  const bool gems = m->HasAmount("GEM", 20);
  if (gold && gems) {
    m->TrySpend("GOLD", 500);
    m->TrySpend("GEM", 20);
    eng::Log::Info("Premium item purchased!");
    return;
  }
  if (!gold) eng::Log::Info(eng::Format("Need {0} gold!", 500));
  if (!gems) eng::Log::Info(eng::Format("Need {0} gems!", 20));
}

void CurrencySystemExample::ClaimDailyBonus(int dayStreak) {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  const float multiplier = 1.f + static_cast<float>(dayStreak) * 0.1f;
  // A streak of 4 gives a multiplier of 1.4, so 70 gold and 7 gems. Rounding keeps a float product
  // just under a whole number from losing one.
  const int gold = eng::RoundToInt(multiplier * 50.f);
  const int gems = eng::RoundToInt(multiplier * 5.f);
  m->AddCurrency("GOLD", gold);
  m->AddCurrency("GEM", gems);
  eng::Log::Info(eng::Format("Day {0} bonus: {1} gold, {2} gems!", dayStreak, gold, gems));
}

void CurrencySystemExample::SaveCheckpoint() {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  eng::KeyValueStore& store = engine().store();
  // Balances hold no null currency, so the code is read without a test. A currency without a
  // balance writes no key, and an earlier checkpoint of it stays.
  for (auto& [currency, amount] : m->GetAllCurrencies()) store.SetInt("Checkpoint_" + currency->CurrencyCode(), amount);
  store.Save();
}

void CurrencySystemExample::RestoreCheckpoint() {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m) return;
  eng::KeyValueStore& store = engine().store();
  // A copy: each set stores the wallet, and the configuration is not ours to hold on to.
  const std::vector<CurrencyPtr> currencies = m->AvailableCurrencies();
  for (const CurrencyPtr& c : currencies) {
    if (!c) continue;
    const std::string key = "Checkpoint_" + c->CurrencyCode();
    // Searched in the raw values so that an absent key differs from a stored 0: without a
    // checkpoint the currency keeps its balance.
    auto it = store.values().find(key);
    if (it == store.values().end()) continue;
    // std::get<int> throws when the variant holds another type, so the type is tested first.
    if (!std::holds_alternative<int>(it->second)) {
      eng::Log::Error("CurrencySystemExample: the checkpoint \"" + key + "\" in " + store.path() +
                      " is not an integer; " + c->CurrencyName() + " keeps its balance");
      continue;
    }
    // The wallet clamps again: a checkpoint of 500 under a cap of 300 restores 300. Only
    // OnCurrencyChanged follows, which this class does not subscribe to, so a restore logs no line
    // per currency.
    m->SetCurrency(c, std::get<int>(it->second));
  }
}

void CurrencySystemExample::HandleCurrencyAdded(const CurrencyPtr& currency, int amount) {
  eng::Log::Info(eng::Format("Added {0} {1}", amount, NameOf(currency)));
}

void CurrencySystemExample::HandleCurrencySpent(const CurrencyPtr& currency, int amount) {
  eng::Log::Info(eng::Format("Spent {0} {1}", amount, NameOf(currency)));
}

void CurrencySystemExample::HandleInsufficientFunds(const CurrencyPtr& currency) {
  eng::Log::Info("Not enough " + NameOf(currency) + "!");
}

// Runs after the spent and added handlers, so a conversion with a positive credit logs three
// lines, this one last.
void CurrencySystemExample::HandleCurrencyConverted(const CurrencyPtr& from, const CurrencyPtr& to, int fromAmount,
                                                    int toAmount) {
  eng::Log::Info(eng::Format("Converted {0} {1} to {2} {3}", fromAmount, NameOf(from), toAmount, NameOf(to)));
}
