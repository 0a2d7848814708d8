#pragma once
// Currencies written as record files into the test's assets, and scenes with a currency manager.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/store.h"
#include "game/CurrencySystem/Currency.h"
#include "game/CurrencySystem/CurrencyManager.h"
#include "game/CurrencySystem/CurrencyWallet.h"
#include "support/fixture.h"

namespace currency_test {

using CurrencySystem::CurrencyManager;
using CurrencySystem::CurrencyPtr;
using CurrencySystem::CurrencyWallet;

// Every change a wallet or manager reports, as text: "changed GOLD 5", "added GOLD 5",
// "spent GOLD 5", "insufficient GOLD", "converted GOLD GEM 1000 10" ("-" for a missing one).
struct EventLog {
  std::vector<std::string> lines;
  static std::string Code(const CurrencyPtr& c) { return c ? c->CurrencyCode() : "-"; }
  template <class Source>
  void Watch(Source& s) {
    s.OnCurrencyChanged.Subscribe([this](const CurrencyPtr& c, int v) { Add("changed " + Code(c) + " " + std::to_string(v)); });
    s.OnCurrencyAdded.Subscribe([this](const CurrencyPtr& c, int v) { Add("added " + Code(c) + " " + std::to_string(v)); });
    s.OnCurrencySpent.Subscribe([this](const CurrencyPtr& c, int v) { Add("spent " + Code(c) + " " + std::to_string(v)); });
    s.OnInsufficientFunds.Subscribe([this](const CurrencyPtr& c) { Add("insufficient " + Code(c)); });
  }
  void WatchConversions(CurrencyManager& m) {
    m.OnCurrencyConverted.Subscribe([this](const CurrencyPtr& f, const CurrencyPtr& t, int a, int b) {
      Add("converted " + Code(f) + " " + Code(t) + " " + std::to_string(a) + " " + std::to_string(b));
    });
  }
  void Add(std::string s) { lines.push_back(std::move(s)); }
};

class CurrencyTest : public testing_support::EngineTest {
 protected:
  // Writes currency/<file>.json with these fields (a JSON object body without braces) and
  // returns the loaded record.
  CurrencyPtr Currency(const std::string& file, const std::string& fields) {
    WriteAsset("currency/" + file + ".json", "{\"type\": \"Currency\", " + fields + "}");
    return engine->assets().Load<CurrencySystem::Currency>("currency/" + file + ".json");
  }
  // Gold (start 100), gems (start 5) and energy (start 20, cap 100); gold converts into gems at
  // 0.01 from 100 on.
  void StandardCurrencies() {
    WriteAsset("currency/gold.json", R"({"type": "Currency", "currencyName": "Gold", "currencyCode": "GOLD",
      "startingAmount": 100, "canBeConverted": true,
      "conversions": [{"targetCurrency": "currency/gem.json", "conversionRate": 0.01, "minimumAmount": 100}]})");
    WriteAsset("currency/gem.json", R"({"type": "Currency", "currencyName": "Gem", "currencyCode": "GEM",
      "startingAmount": 5, "currencyColor": [0.2, 0.6, 1, 1]})");
    WriteAsset("currency/energy.json", R"({"type": "Currency", "currencyName": "Energy", "currencyCode": "ENERGY",
      "startingAmount": 20, "maxAmount": 100})");
  }
  CurrencyPtr Load(const std::string& path) { return engine->assets().Load<CurrencySystem::Currency>(path); }

  // Loads a scene whose object "Currencies" carries a manager configured with `currencies`
  // (asset paths) and `fields` (a JSON object body without braces), plus `moreObjects`, and
  // returns CurrencyManager::Instance().
  CurrencyManager* LoadManager(const std::vector<std::string>& currencies, const std::string& fields = "",
                               const std::string& moreObjects = "", const std::string& objectsBefore = "") {
    WriteAsset("scenes/currency.json", "{\"objects\": [" + (objectsBefore.empty() ? "" : objectsBefore + ", ") +
                                           ManagerObject(currencies, fields) +
                                           (moreObjects.empty() ? "" : ", " + moreObjects) + "]}");
    if (!engine->LoadSceneFileNow("scenes/currency.json")) return nullptr;
    return CurrencyManager::Instance();
  }
  static std::string ManagerObject(const std::vector<std::string>& currencies, const std::string& fields = "") {
    std::string list;
    for (auto& c : currencies) list += (list.empty() ? "\"" : ", \"") + c + "\"";
    return "{\"name\": \"Currencies\", \"components\": [{\"type\": \"CurrencyManager\", \"availableCurrencies\": [" +
           list + "]" + (fields.empty() ? "" : ", " + fields) + "}]}";
  }
  std::vector<std::string> Standard() {
    StandardCurrencies();
    return {"currency/gold.json", "currency/gem.json", "currency/energy.json"};
  }
  // A new engine over the same assets and the same stored data, as after a restart.
  void Restart() { MakeEngine(); }
  eng::KeyValueStore& Store() { return engine->store(); }
};

}  // namespace currency_test
