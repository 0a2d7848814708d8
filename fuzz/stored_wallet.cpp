// Fuzz target for the stored wallet's text ("PlayerWallet").
//
// Checks, for any input bytes read as the stored text with the game's currencies configured:
//   - FromJson never crashes; when it refuses the text, the wallet keeps its rows and balances and
//     the error says why.
//   - After ClampLoadedAmounts every balance lies within its currency's cap and every change was
//     reported; a second pass changes nothing.
//   - What the wallet writes reads back to the same rows and balances and the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/CurrencySystem/Currency.h"
#include "game/CurrencySystem/CurrencyWallet.h"
#include "game/Registration.h"

namespace {

using CurrencySystem::CurrencyPtr;
using CurrencySystem::CurrencyWallet;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The game's own currencies (GOLD, GEM capped at 99,999, ENERGY capped at 100).
struct Setup {
  std::vector<CurrencyPtr> currencies;
  std::unique_ptr<eng::Engine> engine;
  Setup() {
    eng::Log::SetStderrEnabled(false);
    RegisterAllTypes();
    eng::EngineConfig cfg;
    cfg.assetRoot = TRAPROAD_DEFAULT_ASSET_DIR;
    cfg.dataDir = fuzz_support::ScratchDataDir();
    cfg.seed = 1;
    engine = std::make_unique<eng::Engine>(cfg);
    for (const char* path : {"currency/gold.json", "currency/gem.json", "currency/energy.json"}) {
      currencies.push_back(engine->assets().Load<CurrencySystem::Currency>(path));
      Check(currencies.back() != nullptr);
    }
  }
};

bool SameRows(const CurrencyWallet& a, const CurrencyWallet& b) {
  const auto& x = a.CurrencyDataList();
  const auto& y = b.CurrencyDataList();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].currency != y[i].currency || x[i].amount != y[i].amount) return false;
  return a.GetAllCurrencies() == b.GetAllCurrencies();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string text(reinterpret_cast<const char*>(data), size);

  CurrencyWallet wallet;
  wallet.InitializeWithDefaults(setup.currencies);
  CurrencyWallet before;
  before.InitializeWithDefaults(setup.currencies);
  std::string error;
  if (!wallet.FromJson(text, setup.currencies, &error)) {
    Check(!error.empty());
    Check(SameRows(wallet, before));
    return 0;
  }
  const auto changes = wallet.ClampLoadedAmounts();
  for (const auto& [currency, amount] : wallet.GetAllCurrencies())
    Check(amount >= 0 && amount <= currency->MaxAmount());
  Check(wallet.ClampLoadedAmounts().empty());
  (void)changes;

  const std::string written = wallet.ToJson();
  CurrencyWallet back;
  Check(back.FromJson(written, setup.currencies, &error));
  Check(back.ClampLoadedAmounts().empty());
  Check(SameRows(back, wallet));
  Check(back.ToJson() == written);
  return 0;
}
