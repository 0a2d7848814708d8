// Balance labels and reward pop-ups.
#include <glm/glm.hpp>

#include "currency_fixture.h"
#include "engine/data/clone.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/CurrencySystem/UI/CurrencyDisplay.h"
#include "game/CurrencySystem/UI/CurrencyRewardPopup.h"

namespace currency_test {
namespace {

using CurrencySystem::UI::CurrencyDisplay;
using CurrencySystem::UI::CurrencyRewardPopup;

// A grey label "Label" with a display of gold (with these display fields).
std::string DisplayObject(const std::string& fields) {
  // The "?" and the grey are deliberate starting values: a changed text shows that the display
  // wrote to the label, and grey is the colour it must return to after a tint. Extra fields go
  // inside the CurrencyDisplay component, which finds the label by id 50.
  return R"({"name": "Label", "components": [{"type": "UiText", "id": 50, "text": "?", "color": [0.5, 0.5, 0.5, 1]},
    {"type": "CurrencyDisplay", "currencyToDisplay": "currency/gold.json", "amountText": 50)" +
         (fields.empty() ? "" : ", " + fields) + "}]}";
}

class DisplayTest : public CurrencyTest {
 protected:
  // Gold is written after StandardCurrencies so that this version, with the chosen starting
  // amount, is the one the manager loads. Returns null if the manager could not be loaded.
  CurrencyDisplay* Start(const std::string& fields = "", int startingGold = 250) {
    StandardCurrencies();
    WriteAsset("currency/gold.json", R"({"type": "Currency", "currencyName": "Gold", "currencyCode": "GOLD",
      "startingAmount": )" + std::to_string(startingGold) + "}");
    manager = LoadManager({"currency/gold.json", "currency/gem.json"}, "", DisplayObject(fields));
    if (!manager) return nullptr;
    label = engine->FindFirst<eng::UiText>();
    return engine->FindFirst<CurrencyDisplay>();
  }
  CurrencyManager* manager = nullptr;
  eng::UiText* label = nullptr;
  // Grey is the label's own colour at rest, green the tint while the number rises and red the tint
  // while it falls.
  const eng::Color grey{0.5f, 0.5f, 0.5f, 1}, green{0, 1, 0, 1}, red{1, 0, 0, 1};
};

TEST_F(DisplayTest, AStartingBalanceIsCountedUpInGreenThenTheLabelTurnsBack) {
  CurrencyDisplay* d = Start();
  ASSERT_TRUE(d && label);
  std::vector<int> shown;
  // The count from 0 to 250 takes 18 frames and starts slowly, with steps of 1, 3, 7, 12 and 17.
  // The exact numbers depend on the frame length as well as on the easing, so a change to either
  // one shows up here.
  for (int i = 0; i < 18; ++i) {
    Frames(1);
    shown.push_back(d->DisplayedAmount());
    // The tint ends in the same frame in which the number arrives, so green is expected for the
    // first 17 frames only.
    if (i < 17) {
      EXPECT_EQ(label->color, green) << "frame " << i + 1;
    }
  }
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 5), (std::vector<int>{1, 4, 11, 23, 40}));
  EXPECT_LT(shown[16], 250);
  EXPECT_EQ(shown[17], 250);
  EXPECT_EQ(label->text, "250");
  EXPECT_EQ(label->color, grey);
}

TEST_F(DisplayTest, AChangeDuringACountStartsANewCountFromTheShownAmount) {
  CurrencyDisplay* d = Start("", 1000);
  ASSERT_TRUE(d && label);
  // Eight frames leave the count somewhere between 0 and 1000; the two asserts below confirm this,
  // as the rest of the test means nothing if the count has not begun or is already over.
  Frames(8);
  const int halfway = d->DisplayedAmount();
  ASSERT_GT(halfway, 0);
  ASSERT_LT(halfway, 1000);
  // The change turns a rising count into a falling one. The tint and the target switch inside this
  // call, before any frame has run.
  manager->SetCurrency("GOLD", 0);
  EXPECT_EQ(label->color, red);
  EXPECT_EQ(d->TargetAmount(), 0);
  Frames(1);
  // Equality is allowed because the first step of a count is small and may not change the whole
  // number shown.
  EXPECT_LE(d->DisplayedAmount(), halfway);  // from the label's number, not from 1000
  EXPECT_GT(d->DisplayedAmount(), 0);
  Frames(40);
  EXPECT_EQ(label->text, "0");
  EXPECT_EQ(label->color, grey);
  // Other currencies leave the label alone.
  manager->AddCurrency("GEM", 5);
  // The target, not just the text, is checked: a target that had taken the gem amount would start
  // a count in a later frame.
  EXPECT_EQ(d->TargetAmount(), 0);
  EXPECT_EQ(label->color, grey);
}

TEST_F(DisplayTest, WithoutAnimationChangesShowAtOnceAndNeverTint) {
  CurrencyDisplay* d = Start("\"animateChanges\": false, \"useShortFormat\": true", 1500);
  ASSERT_TRUE(d && label);
  Frames(1);
  EXPECT_EQ(label->text, "1.5K");
  // 1,500 + 1,000,000 = 1,001,500 reads "1.0M" in the short format. No frame runs before the
  // checks from here on, so the text must be written by the change event.
  manager->AddCurrency("GOLD", 1000000);
  EXPECT_EQ(label->text, "1.0M");
  manager->SetCurrency("GOLD", 3);
  EXPECT_EQ(label->text, "3");
  EXPECT_EQ(label->color, grey);
}

TEST_F(DisplayTest, ACodeLookupReplacesTheFileCurrencyAndUnknownCodesChangeNothing) {
  // DisplayObject still names currency/gold.json, so finding gems here shows that the code lookup
  // wins over the file reference.
  CurrencyDisplay* d = Start("\"findByCurrencyCode\": true, \"currencyCode\": \"GEM\", \"animationDuration\": 0");
  ASSERT_TRUE(d && label);
  Frames(1);
  EXPECT_EQ(d->CurrencyToDisplay(), manager->GetCurrencyByCode("GEM"));
  EXPECT_EQ(label->text, "5");  // a duration of 0 ends the count in its first frame
  // No currency has this code, and the display must keep its gems rather than end up with no
  // currency.
  d->SetCurrencyByCode("SILVER");
  EXPECT_EQ(d->CurrencyToDisplay(), manager->GetCurrencyByCode("GEM"));
  d->SetCurrencyByCode("GOLD");
  Frames(1);
  EXPECT_EQ(label->text, "250");
  manager->AddCurrency("GEM", 1);
  // After the switch to gold a gem event must not reach the target. If it did, the target would be
  // 6 instead of 250.
  EXPECT_EQ(d->TargetAmount(), 250);  // no longer listening to gems
  // A destroyed display stops listening.
  engine->Destroy(&d->object());
  Frames(1);
  manager->AddCurrency("GOLD", 1);
  EXPECT_EQ(manager->GetAmount("GOLD"), 251);
}

// A pop-up laid out in the scene: a text label, an "Icon" child with an image, and a reference
// from the label to the icon that copies must point at their own icon.
std::string PopupContainer(const std::string& position = "[0, 0, 0]") {
  // The position is a JSON array in text form and is pasted in as it is. There is no
  // UiOpacityGroup here, so the one the pop-up fades with has to be added to the copy.
  return R"({"id": 60, "name": "Popup", "position": )" + position + R"(, "components": [{"type": "UiRect"},
      {"type": "UiText", "id": 61, "text": "+0"}], "children": [
      {"id": 62, "name": "Icon", "components": [{"type": "UiImage", "id": 63}]}]})";
}

class PopupTest : public CurrencyTest {
 protected:
  // Both asset files must be in place before LoadManager, since gold refers to its icon by path.
  // Writing gold after StandardCurrencies makes the version with icon and colour the one that
  // loads. The container becomes the first child of "Rewards", which container() relies on.
  CurrencyRewardPopup* Start(const std::string& popupFields, const std::string& position = "[0, 0, 0]") {
    StandardCurrencies();
    WriteAsset("currency/gold.json", R"({"type": "Currency", "currencyName": "Gold", "currencyCode": "GOLD",
      "icon": "currency/gold.bmp", "currencyColor": [1, 0.8, 0, 1]})");
    WriteAsset("currency/gold.bmp", OnePixelBmp());
    manager = LoadManager({"currency/gold.json"}, "",
                          R"({"name": "Rewards", "components": [{"type": "CurrencyRewardPopup")" +
                              (popupFields.empty() ? "" : ", " + popupFields) + "}], \"children\": [" +
                              PopupContainer(position) + "]}");
    gold = manager ? manager->GetCurrencyByCode("GOLD") : nullptr;
    rewards = engine->FindObjectByName("Rewards");
    return engine->FindFirst<CurrencyRewardPopup>();
  }
  // A 1×1 24-bit BMP.
  static std::string OnePixelBmp() {
    const unsigned char b[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                               24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               255, 255, 255, 0};
    // The length is passed because the array contains zero bytes; a string built from the pointer
    // alone would end after the first three.
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
  }
  // The pool copies under the pop-up component's object, in order.
  std::vector<eng::Object*> Copies() {
    std::vector<eng::Object*> out;
    for (auto& c : rewards->children())
      if (c->name() == "Popup" && c.get() != container()) out.push_back(c.get());
    return out;
  }
  // Holds as long as the pool adds its copies after the container, so that the original stays at
  // index 0.
  eng::Object* container() { return &rewards->transform().GetChild(0)->object(); }
  // Looks at each copy's own flag, not at whether its parents are active, so hiding the parent
  // object alone does not empty this list.
  std::vector<eng::Object*> Active() {
    std::vector<eng::Object*> out;
    for (eng::Object* c : Copies())
      if (c->activeSelf()) out.push_back(c);
    return out;
  }
  CurrencyManager* manager = nullptr;
  CurrencyPtr gold;
  eng::Object* rewards = nullptr;  // the pop-up component's object; its first child is the container
};

TEST_F(PopupTest, ThePoolCopiesTheContainerWithItsOwnReferencesAndHidesIt) {
  CurrencyRewardPopup* p = Start("\"popupContainer\": 60, \"poolSize\": 3");
  ASSERT_TRUE(p);
  EXPECT_FALSE(container()->activeSelf());
  // The container is a source only: it is hidden and not counted, so a pool size of 3 means three
  // objects besides it.
  auto copies = Copies();
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(p->IdleCount(), 3u);
  for (eng::Object* c : copies) {
    EXPECT_FALSE(c->activeSelf());
    ASSERT_TRUE(c->transform().Find("Icon"));
    EXPECT_TRUE(c->GetComponent<eng::UiText>());
  }
  // The label must belong to the copy; with a shared one, a reward would write its text into the
  // container.
  EXPECT_NE(copies[0]->GetComponent<eng::UiText>(), container()->GetComponent<eng::UiText>());
}

TEST_F(PopupTest, ARewardRisesFadesAndReturnsToThePool) {
  // The second position is away from the origin, which tells a rise relative to the starting place
  // from one that sets fixed coordinates.
  for (const char* pos : {"[0, 0, 0]", "[100, -200, 0]"}) {
    SCOPED_TRACE(pos);
    TearDown();
    SetUp();
    CurrencyRewardPopup* p = Start("\"popupContainer\": 60, \"poolSize\": 1", pos);
    ASSERT_TRUE(p);
    // Taken while the copy is still idle, because the pop-up has moved by the time AddCurrency
    // returns.
    const glm::vec3 start = Copies()[0]->transform().localPosition();
    const glm::vec2 anchored = Copies()[0]->GetComponent<eng::UiRect>()->anchoredPosition;
    Frames(1);  // the first step of the rise takes the frame's time
    manager->AddCurrency(gold, 1250);
    eng::Object* shown = Copies()[0];
    ASSERT_TRUE(shown->activeSelf());
    auto* label = shown->GetComponent<eng::UiText>();
    EXPECT_EQ(label->text, "+1,250");
    EXPECT_EQ(label->color, (eng::Color{1, 0.8f, 0, 1}));
    auto* icon = shown->transform().Find("Icon")->object().GetComponent<eng::UiImage>();
    EXPECT_EQ(icon->sprite, gold->Icon());
    auto* group = shown->GetComponent<eng::UiOpacityGroup>();
    ASSERT_TRUE(group);
    // The first step happens within AddCurrency, so the fade-in has begun but is still near its
    // start.
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_LT(group->alpha, 0.1f);
    Frames(25);  // past the fade-in, inside the hold
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    // At this point 15 of the 50 units of the whole rise are done. The tolerance covers float
    // error in the accumulated position.
    EXPECT_NEAR(shown->transform().localPosition().y, start.y + 15, 1e-4);
    EXPECT_FLOAT_EQ(shown->transform().localPosition().x, start.x);
    // The rectangle moves with it, so the rise shows on screen.
    EXPECT_NEAR(shown->GetComponent<eng::UiRect>()->anchoredPosition.y, anchored.y + 15, 1e-4);
    glm::vec3 last{0};
    // The limit of 200 frames makes a pop-up that never finishes fail the check below instead of
    // hanging the test.
    for (int i = 0; i < 200 && shown->activeSelf(); ++i) {
      // The position is saved before each frame because the last frame also puts the pop-up back
      // at its start. What remains in "last" is the height reached just before that, 50 units up.
      last = shown->transform().localPosition();
      Frames(1);
    }
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_NEAR(last.y, start.y + 50, 1e-3);
    EXPECT_EQ(shown->transform().localPosition(), start);
    EXPECT_EQ(p->IdleCount(), 1u);
  }
}

TEST_F(PopupTest, RewardsBeyondTheIdlePopupsAreDroppedNotQueued) {
  CurrencyRewardPopup* p = Start("\"popupContainer\": 60");
  ASSERT_TRUE(p);
  // Six rewards come in without a frame between them, so none of the five default pop-ups can be
  // free again when the sixth arrives.
  for (int i = 1; i <= 6; ++i) manager->AddCurrency(gold, i);
  EXPECT_EQ(Active().size(), 5u);
  EXPECT_EQ(p->IdleCount(), 0u);
  // Long enough for the five to finish. An empty list afterwards shows that the sixth reward was
  // not waiting for its turn.
  Frames(60 * 3);
  EXPECT_TRUE(Active().empty());
  EXPECT_EQ(p->IdleCount(), 5u);
  // Show is static and takes no component, so it has to find the live one itself and must cope
  // when there is none, as after the Destroy below.
  CurrencyRewardPopup::Show(gold, 7);
  ASSERT_EQ(Active().size(), 1u);
  EXPECT_EQ(Active()[0]->GetComponent<eng::UiText>()->text, "+7");
  // Once the component is gone, Show does nothing and rewards reach no pop-up.
  engine->Destroy(&p->object());
  Frames(1);
  CurrencyRewardPopup::Show(gold, 8);
  manager->AddCurrency(gold, 9);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
}

TEST_F(PopupTest, HidingThePopupsMidFlightPutsThemBackInThePool) {
  CurrencyRewardPopup* p = Start("\"popupContainer\": 60, \"poolSize\": 2", "[0, 5, 0]");
  ASSERT_TRUE(p);
  Frames(1);
  manager->AddCurrency(gold, 1);
  manager->AddCurrency(gold, 2);
  // Ten frames bring both pop-ups well off their starting place, so a missing reset of the
  // position would be seen.
  Frames(10);
  ASSERT_EQ(Active().size(), 2u);
  // No frame runs before the checks, so the pop-ups must be switched off, moved back and returned
  // to the pool within this call.
  p->object().SetActive(false);
  EXPECT_TRUE(Active().empty());
  EXPECT_EQ(p->IdleCount(), 2u);
  for (eng::Object* c : Copies()) EXPECT_EQ(c->transform().localPosition(), glm::vec3(0, 5, 0));
  p->object().SetActive(true);
  // A reward after the object is shown again must find an idle copy, which proves that both the
  // pool and the link to the manager survive the hiding.
  manager->AddCurrency(gold, 3);
  EXPECT_EQ(Active().size(), 1u);
}

TEST_F(PopupTest, WithNeitherTemplateNorContainerNothingIsShownAndNothingFails) {
  CurrencyRewardPopup* p = Start("\"poolSize\": 4");
  ASSERT_TRUE(p);
  // The pool size alone creates nothing: without a source to copy, the pool stays empty although 4
  // was asked for.
  EXPECT_EQ(p->IdleCount(), 0u);
  EXPECT_TRUE(container()->activeSelf());  // not its container: left alone
  manager->AddCurrency(gold, 5);
  Frames(5);
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
}

TEST_F(PopupTest, ATemplateIsPreferredOverTheContainer) {
  WriteAsset("templates/popup.json", R"({"name": "FromTemplate", "position": [0, 10, 0], "components": [
    {"type": "UiText", "text": ""}, {"type": "UiOpacityGroup", "alpha": 0}]})");
  CurrencyRewardPopup* p = Start("\"popupContainer\": 60, \"poolSize\": 2, \"popupTemplate\": \"templates/popup.json\"");
  ASSERT_TRUE(p);
  // With both sources given, the pool still has two pop-ups, not two from each. Copies() is empty
  // because it looks for the container's name, while these carry the template's.
  EXPECT_EQ(p->IdleCount(), 2u);
  EXPECT_TRUE(Copies().empty());
  EXPECT_FALSE(container()->activeSelf());
  manager->AddCurrency(gold, 3);
  // Both copies have this name, so the check expects the path lookup to return the one that was
  // shown.
  eng::Object* shown = engine->FindObjectByPath("Rewards/FromTemplate");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_EQ(shown->GetComponent<eng::UiText>()->text, "+3");
  // Only x is compared, because the rise has already begun to change y.
  EXPECT_EQ(shown->transform().localPosition().x, 0.f);
}

// Run-time copies: references inside the copied tree follow the copy, those outside do not.
TEST_F(CurrencyTest, ObjectCopiesPointInsideAtTheirOwnPartsAndOutsideAtTheSameTargets) {
  // The button on "Source" points at a text inside the copied tree, and the one on "Pointer" at a
  // text outside it. "interactable" and "active" are set to false so that a copy which fell back
  // to default values would be noticed.
  WriteAsset("scenes/clone.json", R"({"objects": [
    {"id": 1, "name": "Outside", "components": [{"type": "UiText", "id": 2}]},
    {"id": 10, "name": "Source", "active": true, "position": [1, 2, 3], "components": [
      {"type": "UiButton", "id": 11, "targetGraphic": 21, "interactable": false}], "children": [
      {"id": 20, "name": "Inner", "active": false, "components": [{"type": "UiText", "id": 21, "text": "hi"}]},
      {"id": 30, "name": "Pointer", "components": [{"type": "UiButton", "targetGraphic": 2}]}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/clone.json"));
  eng::Object* source = engine->FindObjectByName("Source");
  eng::Object* copy = eng::CloneObject(*engine, *source, nullptr);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "Source");
  EXPECT_EQ(copy->transform().localPosition(), glm::vec3(1, 2, 3));
  auto* button = copy->GetComponent<eng::UiButton>();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->interactable);
  // The child is looked up before its object is taken, so a missing "Inner" fails the assert below
  // instead of crashing the test.
  eng::Object* inner = copy->transform().Find("Inner") ? &copy->transform().Find("Inner")->object() : nullptr;
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->activeSelf());
  // Pointing at the source's text would look right on screen until one of the two objects changed
  // or was destroyed; hence the comparison by address.
  EXPECT_EQ(button->targetGraphic.get(), inner->GetComponent<eng::UiText>());
  EXPECT_EQ(inner->GetComponent<eng::UiText>()->text, "hi");
  auto* pointer = copy->transform().Find("Pointer")->object().GetComponent<eng::UiButton>();
  EXPECT_EQ(pointer->targetGraphic.get(), engine->FindObjectByName("Outside")->GetComponent<eng::UiText>());
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
}

}  // namespace
}  // namespace currency_test
