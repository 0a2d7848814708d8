/*
 * Binds each currency and shop type to a text name in the registry passed in, keeping no state of
 * its own. Record types are entered ahead of the classes that hold them, for example CurrencyData
 * before CurrencyWallet.
 */
#include "game/Registration.h"

#include "engine/core/registry.h"
#include "game/CurrencySystem/Currency.h"
#include "game/CurrencySystem/CurrencyManager.h"
#include "game/CurrencySystem/CurrencyWallet.h"
#include "game/CurrencySystem/Examples/CurrencySystemExample.h"
#include "game/CurrencySystem/Shop/PurchaseButton.h"
#include "game/CurrencySystem/Shop/ShopItem.h"
#include "game/CurrencySystem/UI/CurrencyDisplay.h"
#include "game/CurrencySystem/UI/CurrencyRewardPopup.h"

// Registers the component and record types of currencies and the shop.
void RegisterCurrencyTypes(eng::Registry& r) {
  using namespace CurrencySystem;
  r.Register<CurrencyConversion>("CurrencyConversion");
  r.Register<Currency>("Currency");
  // The name leaves out the enclosing class, so another nested type called CurrencyData would ask
  // for the same name.
  r.Register<CurrencyWallet::CurrencyData>("CurrencyData");
  r.Register<CurrencyWallet>("CurrencyWallet");
  r.Register<CurrencyManager>("CurrencyManager");
  r.Register<UI::CurrencyDisplay>("CurrencyDisplay");
  r.Register<UI::CurrencyRewardPopup>("CurrencyRewardPopup");
  r.Register<Shop::ShopItem::CurrencyReward>("CurrencyReward");
  r.Register<Shop::ShopItem>("ShopItem");
  r.Register<Shop::PurchaseButton>("PurchaseButton");
  r.Register<CurrencySystemExample>("CurrencySystemExample");
}
