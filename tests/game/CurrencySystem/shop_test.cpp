// Shop items and purchase buttons.
#include "currency_fixture.h"
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/CurrencySystem/Shop/PurchaseButton.h"
#include "game/CurrencySystem/Shop/ShopItem.h"
#include "game/CurrencySystem/UI/CurrencyRewardPopup.h"

namespace currency_test {
namespace {

using CurrencySystem::Shop::PurchaseButton;
using CurrencySystem::Shop::ShopItem;
using Lines = std::vector<std::string>;

// Records the button's success and failure events through designer-wired calls.
class ShopListener : public eng::Component {
 public:
  // The names registered here are the ones Start's scene JSON puts in "onPurchaseSuccess" and
  // "onPurchaseFailed"; if the two differ, the events no longer reach this listener.
  static void Reflect(eng::TypeBuilder<ShopListener>& t) {
    t.Method("Succeeded", &ShopListener::Succeeded);
    t.Method("Failed", &ShopListener::Failed);
  }
  void Succeeded() { calls.push_back("success"); }
  void Failed() { calls.push_back("failed"); }
  std::vector<std::string> calls;
};

class ShopTest : public CurrencyTest {
 protected:
  // The base fixture comes first, then the listener type is registered, because Start's scene
  // names that type and must find it when it loads. Some tests call this again after TearDown, so
  // it has to work more than once in one test body.
  void SetUp() override {
    CurrencyTest::SetUp();
    eng::Registry::Get().Register<ShopListener>("CurrencyTestShopListener");
    paths = Standard();
  }
  // Writes an item priced 30 gold unless the fields say otherwise (shop/i<n>.json unless a path
  // is given) and loads it.
  std::shared_ptr<ShopItem> Item(const std::string& fields, std::string path = "") {
    // The counter gives each unnamed item its own file (shop/i1.json, shop/i2.json and so on), so
    // items made in one test never overwrite each other.
    if (path.empty()) path = "shop/i" + std::to_string(++written) + ".json";
    // A plain substring search decides whether the default price is written, so that "basePrice"
    // does not appear twice in the JSON. With R"("basePrice": 101)" the 30 is left out; with
    // R"("requiredLevel": 5)" it is added.
    const bool pricedHere = fields.find("basePrice") != std::string::npos;
    WriteAsset(path, "{\"type\": \"ShopItem\", \"itemName\": \"Sword\", \"priceCurrency\": \"currency/gold.json\"" +
                         std::string(pricedHere ? "" : ", \"basePrice\": 30") + (fields.empty() ? "" : ", " + fields) + "}");
    return engine->assets().Load<ShopItem>(path);
  }
  int written = 0;
  // A shop button for shop/item.json (written with these item fields) with a price label, a
  // sold-out overlay, a locked overlay, a requirement label and a listener; one frame runs.
  PurchaseButton* Start(const std::string& itemFields, const std::string& extraObjects = "") {
    // The item file has to exist before LoadManager runs, because the scene's PurchaseButton
    // refers to shop/item.json. The returned item is not needed here; tests reach it through the
    // button.
    Item(itemFields, "shop/item.json");
    manager = LoadManager(paths, "", R"({"id": 70, "name": "Buy", "components": [{"type": "UiButton", "id": 71},
        {"type": "PurchaseButton", "shopItem": "shop/item.json", "priceText": 73, "itemNameText": 74,
         "soldOutOverlay": 75, "lockedOverlay": 76, "requirementText": 77,
         "onPurchaseSuccess": [{"target": 80, "method": "Succeeded"}],
         "onPurchaseFailed": [{"target": 80, "method": "Failed"}]}], "children": [
        {"id": 72, "name": "Price", "position": [10, 0, 0], "components": [{"type": "UiText", "id": 73}]},
        {"name": "Name", "components": [{"type": "UiText", "id": 74}]},
        {"id": 75, "name": "SoldOut"},
        {"id": 76, "name": "Locked"},
        {"name": "Requirement", "components": [{"type": "UiText", "id": 77, "text": "Level 5"}]}]},
      {"id": 80, "name": "Listener", "components": [{"type": "CurrencyTestShopListener"}]})" +
                                         (extraObjects.empty() ? "" : ", " + extraObjects));
    // On a failed load the pointers below are not refreshed, so callers assert on the result
    // before using them.
    if (!manager) return nullptr;
    Frames(1);
    button = engine->FindFirst<eng::UiButton>();
    price = engine->FindObjectByPath("Buy/Price")->GetComponent<eng::UiText>();
    listener = engine->FindFirst<ShopListener>();
    return engine->FindFirst<PurchaseButton>();
  }
  // Reads the overlay's own flag. The lookup is dereferenced unchecked, so Start must have loaded
  // the scene first.
  bool SoldOutShown() { return engine->FindObjectByPath("Buy/SoldOut")->activeSelf(); }

  std::vector<std::string> paths;
  CurrencyManager* manager = nullptr;
  eng::UiButton* button = nullptr;
  eng::UiText* price = nullptr;
  ShopListener* listener = nullptr;
  // The price label's two expected colours: white while the balance covers the price, red while it
  // does not.
  const eng::Color white{1, 1, 1, 1}, red{1, 0, 0, 1};
};

// The argument of GetCurrentPrice is the number of purchases so far, and the curve value at that
// count multiplies the base price: 100 × 1.5 = 150 after one purchase, 100 × 2.25 = 225 after two.
TEST_F(ShopTest, DynamicPricesFollowTheCurveRoundedHalfToEven) {
  auto item = Item(R"("basePrice": 100, "useDynamicPricing": true, "priceCurve": [[0, 1], [1, 1.5], [2, 2.25]])");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetCurrentPrice(0), 100);
  EXPECT_EQ(item->GetCurrentPrice(1), 150);
  EXPECT_EQ(item->GetCurrentPrice(2), 225);
  EXPECT_EQ(item->GetCurrentPrice(9), 225);  // the last key holds
  // 10 × 1.25 = 12.5 lies exactly between two integers and goes to the even one, 12; rounding
  // halves up would give 13.
  EXPECT_EQ(Item(R"("basePrice": 10, "useDynamicPricing": true, "priceCurve": [[0, 1.25]])")->GetCurrentPrice(0), 12);
  // The curve counts only when dynamic pricing is on. In the next check it is on but the curve has
  // no keys, and the base price stands.
  EXPECT_EQ(Item(R"("basePrice": 10, "useDynamicPricing": false, "priceCurve": [[0, 3]])")->GetCurrentPrice(0), 10);
  EXPECT_EQ(Item(R"("basePrice": 10, "useDynamicPricing": true, "priceCurve": [])")->GetCurrentPrice(0), 10);
  // 2,000,000,000 × 4 does not fit an int, so the price stops at the largest int instead of
  // wrapping to a negative one.
  EXPECT_EQ(Item(R"("basePrice": 2000000000, "useDynamicPricing": true, "priceCurve": [[0, 4]])")->GetCurrentPrice(0),
            2147483647);
}

TEST_F(ShopTest, PurchaseRulesCheckAvailabilityLimitsLevelAndFunds) {
  // The manager has to be loaded before any item is checked, since its 100 gold is the balance the
  // price rules compare with.
  manager = LoadManager(paths);  // 100 gold
  ASSERT_TRUE(manager);
  // The rows sit on both sides of each limit. A maximum of 0 sells nothing while -1 means no
  // limit, a level equal to the required one is enough, and a price of exactly 100 is covered by
  // 100 gold where 101 is not.
  struct Case {
    const char* fields;
    int count, level;
    bool can;
  } cases[] = {
      {"", 0, 0, true},
      {R"("isAvailable": false)", 0, 0, false},
      {R"("maxPurchases": 3)", 2, 0, true},
      {R"("maxPurchases": 3)", 3, 0, false},
      {R"("maxPurchases": 0)", 0, 0, false},
      {R"("maxPurchases": -1)", 1000, 0, true},
      {R"("oneTimePurchase": true)", 0, 0, true},
      {R"("oneTimePurchase": true)", 1, 0, false},
      {R"("requiredLevel": 5)", 0, 5, true},
      {R"("requiredLevel": 5)", 0, 4, false},
      {R"("basePrice": 100)", 0, 0, true},
      {R"("basePrice": 101)", 0, 0, false},
  };
  for (auto& k : cases) {
      EXPECT_EQ(Item(k.fields)->CanPurchase(k.count, k.level), k.can) << k.fields << " count " << k.count;
  }
  auto leveled = Item(R"("requiredLevel": 1)");
  EventLog events;
  events.Watch(*manager);
  EXPECT_FALSE(leveled->TryPurchase(0));  // bought at level 0 only
  // A price of 500 against 100 gold fails on funds alone, as this item has no level or purchase
  // limit.
  EXPECT_FALSE(Item(R"("basePrice": 500)")->TryPurchase(0));
  EXPECT_TRUE(events.lines.empty());  // refused before the spend: no insufficient-funds event
}

TEST_F(ShopTest, APurchaseSpendsAddsEachRewardThenRaisesItsEvents) {
  PurchaseButton* b = Start(R"("currencyRewards": [{"currency": "currency/gem.json", "amount": 10},
      {"currency": "currency/energy.json", "amount": 0}, {"currency": null, "amount": 5}])",
                            R"({"name": "Rewards", "components": [{"type": "CurrencyRewardPopup", "popupContainer": 91}],
        "children": [{"id": 91, "name": "Popup", "components": [{"type": "UiText"}]}]})");
  ASSERT_TRUE(b && button);
  auto item = b->Item();
  EventLog events;
  // Watching starts after the scene is up, so the log holds just what the click causes and not the
  // events of loading.
  events.Watch(*manager);
  item->onPurchase.AddListener([&](const eng::Value&) { events.Add("onPurchase"); });
  b->onPurchaseSuccess.AddListener([&](const std::shared_ptr<ShopItem>& i) { events.Add("success " + i->ItemName()); });
  ASSERT_TRUE(button->Click());
  // The order is the contract: the spend is complete (100 - 30 = 70) before a reward is credited
  // (5 + 10 = 15 gems), and listeners of the item and then of the button run when the balances are
  // final. The reward of 0 and the one without a currency leave no trace.
  EXPECT_EQ(events.lines, (Lines{"changed GOLD 70", "spent GOLD 30", "changed GEM 15", "added GEM 10", "onPurchase",
                                 "success Sword"}));
  EXPECT_EQ(listener->calls, (Lines{"success"}));
  EXPECT_EQ(b->CurrentPurchaseCount(), 1);
  // Energy is still at its starting 20, because its reward amount is 0.
  EXPECT_EQ(manager->GetAmount("ENERGY"), 20);
  EXPECT_TRUE(log->Contains("Purchased Sword!"));
  // One reward pop-up: for the gems.
  auto* popups = engine->FindFirst<CurrencySystem::UI::CurrencyRewardPopup>();
  // The pool holds five pop-ups by default, so four idle ones mean that exactly one is in use.
  EXPECT_EQ(popups->IdleCount(), 4u);
}

TEST_F(ShopTest, LimitedItemsSellOutThroughTheButton) {
  struct Case {
    const char* fields;
    int clicksUntilSoldOut;  // -1: never within five
  } cases[] = {{R"("maxPurchases": 3, "basePrice": 1)", 3},
               {R"("maxPurchases": 0, "basePrice": 1)", 0},
               {R"("maxPurchases": -1, "basePrice": 1)", -1},
               {R"("oneTimePurchase": true, "basePrice": 1)", 1}};
  // The price of 1 keeps the 100 gold from running out within five clicks, so a refusal can come
  // only from the purchase limit.
  for (auto& k : cases) {
    SCOPED_TRACE(k.fields);
    // The test framework has already run SetUp once and will run TearDown at the end, so the loop
    // tears down first and then sets up to keep the calls paired.
    TearDown();
    SetUp();
    PurchaseButton* b = Start(k.fields);
    ASSERT_TRUE(b && button);
    for (int i = 0; i < 5; ++i) {
      // The state is checked before the click, so i is the number of clicks already made. With a
      // limit of 3, rounds 0 to 2 are open and rounds 3 and 4 are sold out; with a limit of 0 even
      // round 0 is.
      const bool soldOut = k.clicksUntilSoldOut >= 0 && i >= k.clicksUntilSoldOut;
      EXPECT_EQ(SoldOutShown(), soldOut) << "after " << i;
      EXPECT_EQ(button->interactable, !soldOut) << "after " << i;
      EXPECT_EQ(button->Click(), !soldOut);
    }
    // These items require no level, so the locked overlay is hidden and the "Level 5" text from
    // the scene has been cleared.
    EXPECT_FALSE(engine->FindObjectByPath("Buy/Locked")->activeSelf());
    EXPECT_EQ(engine->FindObjectByPath("Buy/Requirement")->GetComponent<eng::UiText>()->text, "");
  }
}

// No frame runs between a balance change and the checks after it, so the button must refresh from
// the currency event itself. The balance goes from 100 to 150, which just covers the price, and
// then to 149, which does not.
TEST_F(ShopTest, ThePriceFollowsTheBalanceWhereverItChanges) {
  PurchaseButton* b = Start(R"("basePrice": 150)");
  ASSERT_TRUE(b && price && button);
  EXPECT_EQ(price->text, "150");
  EXPECT_EQ(price->color, red);
  EXPECT_FALSE(button->interactable);
  manager->AddCurrency("GOLD", 50);
  EXPECT_EQ(price->color, white);
  EXPECT_TRUE(button->interactable);
  manager->TrySpend("GOLD", 1);
  EXPECT_EQ(price->color, red);
  EXPECT_FALSE(button->interactable);
  manager->AddCurrency("GEM", 1000);  // another currency: no change
  EXPECT_FALSE(button->interactable);
  // Unavailable items never become clickable.
  TearDown();
  SetUp();
  Start(R"("basePrice": 1, "isAvailable": false)");
  // The balance far exceeds the price of 1, which leaves availability as the only reason for the
  // button to stay off.
  manager->AddCurrency("GOLD", 1000);
  EXPECT_FALSE(button->interactable);
  EXPECT_FALSE(button->Click());
}

TEST_F(ShopTest, AClickThatIsRefusedReportsItAndShakesThePriceBackIntoPlace) {
  PurchaseButton* b = Start(R"("requiredLevel": 1)");
  ASSERT_TRUE(b && button && price);
  EXPECT_TRUE(button->interactable);  // the level is not part of the clickable state
  eng::Object& label = price->object();
  auto* rect = label.GetComponent<eng::UiRect>();
  ASSERT_TRUE(button->Click());
  EXPECT_EQ(listener->calls, (Lines{"failed"}));
  EXPECT_TRUE(log->Contains("Insufficient funds for Sword!"));
  EXPECT_EQ(manager->GetAmount("GOLD"), 100);
  EXPECT_EQ(b->CurrentPurchaseCount(), 0);
  // The label rests at x = 10, so shifts are measured from there. The largest one is kept to show
  // afterwards that the label moved at all, since a label standing still would also pass the limit
  // of 5.
  float furthest = 0;
  for (int i = 0; i < 10; ++i) {
    furthest = std::max(furthest, std::abs(label.transform().localPosition().x - 10));
    EXPECT_LE(std::abs(label.transform().localPosition().x - 10), 5.f);
    EXPECT_EQ(label.transform().localPosition().y, 0.f);
    Frames(1);
    // The second click lands while the label may be off its place. If the new shake took that
    // shifted position as its resting place, the label would not end at x = 10 below.
    if (i == 3) {
      ASSERT_TRUE(button->Click());  // a second shake during the first
    }
  }
  EXPECT_GT(furthest, 0.f);
  Frames(40);
  EXPECT_EQ(label.transform().localPosition(), glm::vec3(10, 0, 0));
  EXPECT_EQ(rect, nullptr);  // a label without a rectangle moves by its transform alone
  EXPECT_EQ(listener->calls.size(), 2u);
  // Disabling the button mid-shake puts the label back.
  ASSERT_TRUE(button->Click());
  Frames(2);
  // The position is checked before another frame runs, so disabling must restore it at once. The
  // 40 frames after that show that no leftover shake moves the label again.
  b->SetEnabled(false);
  EXPECT_EQ(label.transform().localPosition(), glm::vec3(10, 0, 0));
  Frames(40);
  EXPECT_EQ(label.transform().localPosition(), glm::vec3(10, 0, 0));
}

TEST_F(ShopTest, PurchaseCountsAreNotStoredSoAOneTimeItemSellsAgainAfterARestart) {
  PurchaseButton* b = Start(R"("oneTimePurchase": true, "basePrice": 10)");
  ASSERT_TRUE(b && button);
  ASSERT_TRUE(button->Click());
  EXPECT_TRUE(SoldOutShown());
  // Objects from before the restart must not be used after it; Start below fetches the button,
  // labels and manager anew.
  Restart();
  b = Start(R"("oneTimePurchase": true, "basePrice": 10)");
  ASSERT_TRUE(b && button);
  EXPECT_EQ(manager->GetAmount("GOLD"), 90);  // the balance was stored
  EXPECT_FALSE(SoldOutShown());
  EXPECT_TRUE(button->Click());
  // Showing another item sets it up with the given count.
  b->SetShopItem(b->Item(), 0);
  EXPECT_FALSE(SoldOutShown());
  EXPECT_EQ(engine->FindObjectByPath("Buy/Name")->GetComponent<eng::UiText>()->text, "Sword");
}

}  // namespace
}  // namespace currency_test
