#pragma once
// A sample of game code using the currency manager: rewards, spending, an energy cost, a
// conversion, a purchase in two currencies, a daily bonus that grows with the login streak, and
// checkpoints of all balances in the persistent store (integers "Checkpoint_<code>"). It logs
// what happens. Its operations are meant to be bound to buttons.
//
// It expects the manager to be configured with currencies coded "GOLD", "GEM" and "ENERGY", and
// goldCurrency and gemCurrency to be the gold and gem records: some operations go through the
// references, others through the codes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "game/CurrencySystem/CurrencyManager.h"
#include "game/CurrencySystem/Shop/ShopItem.h"

class CurrencySystemExample : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CurrencySystemExample>& t);

  // 100 gold, 10 gems (by reference) and 50 energy (by code).
  void GiveLoginReward();
  // levelDifficulty × 50 gold; 5 gems more above difficulty 3.
  void OnLevelComplete(int levelDifficulty);
  void PurchaseUpgrade(const std::string& upgradeName, int cost);
  // Costs 10 energy.
  void StartBattle();
  // 1000 gold into gems.
  void ConvertGoldToGems();
  // 500 gold and 20 gems, only when both are there.
  void PurchasePremiumItem();
  // (1 + dayStreak × 0.1) × 50 gold and × 5 gems, rounded half to even.
  void ClaimDailyBonus(int dayStreak);
  void SaveCheckpoint();
  void RestoreCheckpoint();

  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void HandleCurrencyAdded(const CurrencySystem::CurrencyPtr& currency, int amount);
  void HandleCurrencySpent(const CurrencySystem::CurrencyPtr& currency, int amount);
  void HandleInsufficientFunds(const CurrencySystem::CurrencyPtr& currency);
  void HandleCurrencyConverted(const CurrencySystem::CurrencyPtr& from, const CurrencySystem::CurrencyPtr& to,
                               int fromAmount, int toAmount);

  // Currency References
  CurrencySystem::CurrencyPtr goldCurrency;
  CurrencySystem::CurrencyPtr gemCurrency;
  CurrencySystem::CurrencyPtr energyCurrency;
  // Shop Items
  std::vector<std::shared_ptr<CurrencySystem::Shop::ShopItem>> shopItems;

  eng::Ref<CurrencySystem::CurrencyManager> subscribedTo;
  eng::EventToken tokens[4];
};
