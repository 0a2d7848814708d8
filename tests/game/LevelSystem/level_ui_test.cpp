// The level HUD, loaded from a scene: texts, the bar, the level-up panel, XP pop-ups and reward lines.
#include "LevelSystem/UI/LevelUI.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"
#include "level_fixture.h"

namespace level_test {
namespace {

using LevelSystem::Core::LevelUI;

// The numbers given to LevelUI refer to the ids in the same scene. Ids are shared by objects and
// components: the texts and the bar are named by component, the panel and the two containers by
// object. The tests find the same objects by path, such as Canvas/Bar, so renaming one here breaks
// them.
constexpr const char* kHudScene = R"({"name": "Hud", "objects": [
  {"id": 1, "name": "Manager", "components": [{"type": "LevelManager", "settings": "levelsystem/settings.json"}]},
  {"id": 2, "name": "Canvas", "components": [{"type": "UiCanvas"}, {"type": "UiRect"}], "children": [
    {"name": "Level", "components": [{"type": "UiRect"}, {"type": "UiText", "id": 3}]},
    {"name": "XP", "components": [{"type": "UiRect"}, {"type": "UiText", "id": 4}]},
    {"name": "Percent", "components": [{"type": "UiRect"}, {"type": "UiText", "id": 5}]},
    {"name": "Bar", "components": [{"type": "UiRect"}, {"type": "UiImage", "id": 6, "fill": "LeftToRight"}]},
    {"id": 7, "name": "LevelUpPanel", "components": [{"type": "UiRect"}], "children": [
      {"name": "Text", "components": [{"type": "UiRect"}, {"type": "UiText", "id": 8}]}]},
    {"id": 9, "name": "Rewards", "components": [{"type": "UiRect"}]},
    {"id": 10, "name": "Popups", "components": [{"type": "UiRect"}]},
    {"name": "HUD", "components": [{"type": "LevelUI", "levelText": 3, "xpText": 4, "progressPercentText": 5,
      "xpFillBar": 6, "levelUpPanel": 7, "levelUpText": 8, "rewardsContainer": 9,
      "rewardItemTemplate": "templates/reward_line.json", "xpPopupTemplate": "templates/xp_popup.json",
      "popupContainer": 10}]}]}]})";

// Nothing of the HUD exists until a test calls Load(), which takes the settings that the test
// needs. Both pointers are null before that, and the engine owns what they point to.
class HudTest : public LevelTest {
 protected:
  // Linear 100, 200, 300, ...; `extra` adds fields to the settings record.
  void Load(const std::string& extra = "") {
    // extra goes in just before the closing brace, so it must begin with a comma. The templates
    // and settings are all written before the scene that refers to them is loaded.
    WriteAsset("levelsystem/settings.json", R"({"type": "LevelSystemSettings", "calculationMethod": "Linear",
        "baseXP": 100, "xpIncrement": 100)" + extra + "}");
    WriteAsset("templates/xp_popup.json", R"({"name": "Popup", "components": [{"type": "UiRect"},
        {"type": "UiOpacityGroup"}], "children": [{"name": "Label", "components": [{"type": "UiRect"},
        {"type": "UiText"}]}]})");
    WriteAsset("templates/reward_line.json", R"({"name": "Line", "components": [{"type": "UiRect"}],
        "children": [{"name": "Label", "components": [{"type": "UiRect"}, {"type": "UiText"}]}]})");
    WriteAsset("scenes/hud.json", kHudScene);
    ASSERT_NE(engine->LoadSceneFileNow("scenes/hud.json"), nullptr);
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 0) << log->lines()[0].text;
    manager = LevelManager::Instance();
    hud = LevelUI::Instance();
    ASSERT_NE(hud, nullptr);
    Frames(1, kDt);
  }
  static constexpr float kDt = 0.01f;
  // Adding one half rounds to the nearest whole frame. Plain truncation could lose a frame when
  // the float quotient falls just below a whole number.
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f), kDt); }
  std::string Text(const char* path) {
    eng::Object* o = engine->FindObjectByPath(path);
    return o ? o->GetComponent<eng::UiText>()->text : "<missing>";
  }
  float Fill() { return engine->FindObjectByPath("Canvas/Bar")->GetComponent<eng::UiImage>()->fillAmount; }
  eng::Object& Panel() { return *engine->FindObjectByPath("Canvas/LevelUpPanel"); }
  eng::Transform& Container(const char* name) { return engine->FindObjectByPath(name)->transform(); }
  // The text sits on a child of the copied template, so it is looked up below the line's own
  // object.
  std::string ChildText(eng::Transform& parent, int i) {
    return parent.GetChild(i)->object().GetComponentInChildren<eng::UiText>()->text;
  }

  LevelManager* manager = nullptr;
  LevelUI* hud = nullptr;
};

TEST_F(HudTest, TextsAndBarFollowTheManager) {
  Load(R"(, "maxLevel": 3)");
  EXPECT_FALSE(Panel().activeSelf());  // hidden at creation
  EXPECT_EQ(Text("Canvas/Level"), "Level 1");
  EXPECT_EQ(Text("Canvas/XP"), "0 / 100");
  EXPECT_EQ(Text("Canvas/Percent"), "0%");
  EXPECT_FLOAT_EQ(Fill(), 0.f);
  // 45 of 100 leaves room for the next gain: 45 + 80 = 125 passes level 1 and leaves 25 for level
  // 2.
  manager->AddXP(45);
  EXPECT_EQ(Text("Canvas/XP"), "45 / 100");
  EXPECT_EQ(Text("Canvas/Percent"), "45%");
  EXPECT_FLOAT_EQ(Fill(), 0.45f);
  manager->AddXP(80);  // level 2, 25 of 200: 12.5 % rounds to even
  EXPECT_EQ(Text("Canvas/Level"), "Level 2");
  EXPECT_EQ(Text("Canvas/XP"), "25 / 200");
  EXPECT_EQ(Text("Canvas/Percent"), "12%");

  // A jump animates the bar over 0.5 s (OutQuad) and refreshes every text at once.
  manager->SetLevel(3, false);
  EXPECT_EQ(Text("Canvas/Level"), "Level 3");
  EXPECT_EQ(Text("Canvas/XP"), "0 / 300");
  EXPECT_EQ(Text("Canvas/Percent"), "0%");
  // The bar starts from 25 / 200 = 0.125 and goes to 0. After half the time a quarter of the way
  // is left, about 0.031, while the texts already show the final values.
  Seconds(0.25f);
  EXPECT_NEAR(Fill(), 0.125f * 0.25f, 0.005f);  // half the time, OutQuad: three quarters of the way
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Fill(), 0.f);

  // At the maximum level a gain shows the clamped XP.
  manager->AddXP(1000);
  EXPECT_EQ(Text("Canvas/XP"), "300 / 300");
  EXPECT_EQ(Text("Canvas/Percent"), "100%");
  manager->ResetProgress();
  EXPECT_EQ(Text("Canvas/Level"), "Level 1");
  EXPECT_EQ(Text("Canvas/XP"), "0 / 100");
}

TEST_F(HudTest, TheLevelUpPanelPopsInAndHidesAfterItsTime) {
  Load();
  manager->AddXP(100);
  eng::Object& panel = Panel();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(Text("Canvas/LevelUpPanel/Text"), "LEVEL UP!\nLevel 2");
  // The panel is switched on at scale 0, so it does not flash at full size before the animation
  // begins.
  EXPECT_FLOAT_EQ(panel.transform().localScale().x, 0.f);
  // The pop goes past its final size, to about 1.2 after 0.3 s, and has settled at 1 by 0.6 s.
  Seconds(0.3f);
  EXPECT_NEAR(panel.transform().localScale().x, 1.2f, 0.02f);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1.f);
  Seconds(2.5f);  // 3.1 s: the scale-out is under way
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_NE(panel.transform().localScale().x, 1.f);  // InBack first swells, then shrinks
  // At 3.4 s the scale-out has ended; the panel is switched off with its scale left at 0.
  Seconds(0.3f);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FLOAT_EQ(panel.transform().localScale().x, 0.f);
}

TEST_F(HudTest, ALevelUpDuringTheScaleOutKeepsThePanelShown) {
  Load();
  manager->AddXP(100);
  Seconds(3.1f);
  ASSERT_NE(Panel().transform().localScale().x, 1.f);
  // Level 2 requires 200 XP, so this is exactly one more level-up. It has to stop the running
  // scale-out, or the end of that one would hide the new text.
  manager->AddXP(200);  // level 3 while the first panel scales out
  EXPECT_EQ(Text("Canvas/LevelUpPanel/Text"), "LEVEL UP!\nLevel 3");
  Seconds(0.6f);
  EXPECT_TRUE(Panel().activeSelf());
  EXPECT_FLOAT_EQ(Panel().transform().localScale().x, 1.f);
  // The hiding time of the first showing is long past, so the panel is visible only if the second
  // level-up started the wait anew.
  Seconds(2.3f);  // 2.9 s after the second start
  EXPECT_TRUE(Panel().activeSelf());
  Seconds(0.5f);
  EXPECT_FALSE(Panel().activeSelf());
}

TEST_F(HudTest, EachGainGetsAPopUpThatRisesFadesAndGoes) {
  Load();
  eng::Transform& popups = Container("Canvas/Popups");
  manager->AddXP(30);
  manager->AddXP(20);
  // Two gains in the same frame stay two separate pop-ups and are not added up to 50.
  ASSERT_EQ(popups.childCount(), 2);
  EXPECT_EQ(ChildText(popups, 0), "+30 XP");
  EXPECT_EQ(ChildText(popups, 1), "+20 XP");
  eng::Object& first = popups.GetChild(0)->object();
  auto* rect = first.GetComponent<eng::UiRect>();
  auto* group = first.GetComponent<eng::UiOpacityGroup>();
  Seconds(0.5f);
  EXPECT_NEAR(rect->anchoredPosition.y, 37.5f, 1.f);  // OutQuad: three quarters of 50
  EXPECT_FLOAT_EQ(group->alpha, 1.f);                 // fully visible for the first half
  // The fade takes the second half of the one-second life, so 0.75 s is its middle, where OutQuad
  // leaves a quarter of the opacity.
  Seconds(0.25f);
  EXPECT_NEAR(group->alpha, 0.25f, 0.05f);  // half the fade, OutQuad
  // At 1.05 s the pop-ups are gone, and with them rect and group, which must not be used from here
  // on.
  Seconds(0.3f);
  EXPECT_EQ(popups.childCount(), 0);
}

TEST_F(HudTest, RewardLinesReplaceTheOldOnesAndPopInOneAfterAnother) {
  Load(R"(, "defaultRewardTiers": [{"everyNLevels": 1, "rewards": [
      {"type": "Currency", "rewardId": "Gold", "amount": 50}, {"type": "Item", "rewardId": "Sword", "amount": 1},
      {"type": "Unlock", "rewardId": "Arena"}]}])");
  eng::Transform& lines = Container("Canvas/Rewards");
  manager->AddXP(100);
  ASSERT_EQ(lines.childCount(), 3);
  EXPECT_EQ(ChildText(lines, 0), "Currency: 50 Gold");
  EXPECT_EQ(ChildText(lines, 1), "Item: 1 Sword");
  // The reward in the settings has no amount, and the line then shows 0.
  EXPECT_EQ(ChildText(lines, 2), "Unlock: 0 Arena");
  // The line is looked up by index on each call, so the same lambda reads the new lines once the
  // old ones have been replaced.
  auto scale = [&](int i) { return lines.GetChild(i)->localScale().x; };
  // At 0.15 s only the first delay has passed, so the first line is growing while the second is
  // still at 0.
  Seconds(0.15f);  // delays 0.1, 0.2, 0.3 s
  EXPECT_GT(scale(0), 0.f);
  EXPECT_FLOAT_EQ(scale(1), 0.f);
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(scale(2), 1.f);
  // The old lines still count when the next delays are taken: 0.4, 0.5 and 0.6 s.
  manager->AddXP(200);
  // The old lines go in the course of this frame; until then both sets are in the container.
  Frames(1, kDt);
  ASSERT_EQ(lines.childCount(), 3);
  // With the frame above this is 0.34 s, before the first delay of 0.4 s. The next step leads to
  // 0.44 s, between the first delay and the second.
  Seconds(0.33f);
  EXPECT_FLOAT_EQ(scale(0), 0.f);
  Seconds(0.1f);
  EXPECT_GT(scale(0), 0.f);
  EXPECT_FLOAT_EQ(scale(1), 0.f);
}

TEST_F(HudTest, ADestroyedHudStopsListeningAndCountsAsAbsent) {
  Load();
  // The HUD is the only listener of this event, so the count of 0 further down shows that it
  // removed itself.
  EXPECT_EQ(manager->OnLevelUp.listenerCount(), 1u);
  engine->Destroy(&hud->object());
  Frames(1, kDt);
  EXPECT_EQ(LevelUI::Instance(), nullptr);
  EXPECT_EQ(manager->OnLevelUp.listenerCount(), 0u);
  EXPECT_EQ(manager->OnProgressUpdate.listenerCount(), 0u);
  // The manager must go on working alone: 500 less 100 and less 200 leaves 200 of the 300 that
  // level 3 requires.
  manager->AddXP(500);  // no HUD to animate
  EXPECT_EQ(manager->CurrentLevel(), 3);
}

}  // namespace
}  // namespace level_test
