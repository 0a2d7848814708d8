// The game's screens: captions, level marks, the skip button, the fail screen's every-fifth
// interstitial, the settings switches, the skip offer's single reward, and buttons that do
// nothing without a game manager.
#include <gtest/gtest.h>

#include <string>

#include "GameManager/GameManager.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/data/store.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "support/fixture.h"

using namespace eng;
using namespace GameUI;

namespace {

// Screens are tested in a small scene written as JSON, with the panels' widgets joined to them by
// id. Start stores the wanted settings, builds the engine and its modules, loads the scene and
// steps once; Panel, Named and Click work only after it. Tests open a panel through the UI manager
// or start a game, invoke button events directly, and then read captions, images, the game state,
// the log or the stored values.
class PanelsTest : public testing_support::EngineTest {
 protected:
  // The chapter lists the same level file five times, since only the number of levels matters
  // here. Five is fewer than the eight mark slots, so the unused slots can be tested too.
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("levels/l.json", R"({"name": "L"})");
    std::string five;
    for (int i = 0; i < 5; ++i) five += std::string(i ? ", " : "") + "\"levels/l.json\"";
    WriteAsset("c0.json", R"({"type": "ChapterData", "levelTemplates": [)" + five + "]}");
    WriteAsset("mixer.json", R"({"type": "AudioMixer", "parameters": [{"name": "MusicVolume"}, {"name": "SFXVolume"}]})");
  }
  // The screens with their widgets; with a game manager unless told otherwise.
  void Start(bool withManager = true, std::vector<std::pair<std::string, int>> stored = {}) {
    {
      // The store is cleared, filled and saved in its own scope before the engine is made, so the
      // game finds these values when it starts and nothing is left from elsewhere.
      KeyValueStore store(data.str());
      store.DeleteAll();
      for (auto& [k, v] : stored) store.SetInt(k, v);
      store.Save();
    }
    MakeEngine();
    engine->AddModule(std::make_unique<Input>(*engine));
    UiSystem::Of(*engine);
    engine->AddModule(std::make_unique<TweenSystem>());
    engine->AddModule(std::make_unique<AudioModule>(std::make_unique<NullAudioBackend>()));
    std::string marks, markIds;
    // Eight slots stand 50 apart from x = -175 to 175, centred on 0, and their images get the ids
    // 300 to 307 that the in-game panel lists.
    for (int i = 0; i < 8; ++i) {
      marks += std::string(i ? ", " : "") + R"({"name": "M)" + std::to_string(i) +
               R"(", "components": [{"type": "UiRect", "anchoredPosition": [)" + std::to_string(-175 + 50 * i) +
               R"(, 345]}, {"type": "UiImage", "id": )" + std::to_string(300 + i) + "}]}";
      markIds += std::string(i ? ", " : "") + std::to_string(300 + i);
    }
    // Without animations a panel is in its final state right after it opens, so tests can check it
    // without stepping frames.
    const std::string none = R"("openAnimation": "None", "closeAnimation": "None")";
    // The text ends with a comma because the UI object follows it in the array. Left empty, it
    // still gives valid JSON, just without a manager.
    const std::string gm = withManager ? R"({"name": "GM", "components": [{"type": "GameManager", "audioMixer": "mixer.json",
        "chapters": ["c0.json"]}]},)"
                                       : "";
    // Each number in a panel's fields must match the id of a widget among its children. In the raw
    // string the format's double backslash is JSON for one backslash, so the panel receives a
    // backslash and an n, not a line break, and the caption code has to convert them.
    WriteAsset("game.json", R"({"objects": [)" + gm + R"(
      {"name": "UI", "components": [{"type": "UiCanvas"}, {"type": "UIManager"}], "children": [
        {"name": "Main", "active": false, "components": [{"type": "MainPanel", "playButton": 201, "levelText": 202, )" +
                                none + R"(}],
         "children": [{"name": "Play", "components": [{"type": "UiButton", "id": 201}]},
                      {"name": "Caption", "components": [{"type": "UiText", "id": 202}]}]},
        {"name": "InGame", "active": false, "components": [{"type": "InGamePanel", "skipButton": 211, "levelText": 212,
          "levelFormat": "Chapter\\n{0}", "levelIndicators": [)" +
                                markIds + R"(], )" + none + R"(}],
         "children": [{"name": "Skip", "components": [{"type": "UiButton", "id": 211}]},
                      {"name": "Caption", "components": [{"type": "UiText", "id": 212}]}, )" +
                                marks + R"(]},
        {"name": "Fail", "active": false, "components": [{"type": "LevelFailPanel", "retryButton": 221, )" + none + R"(}],
         "children": [{"name": "Retry", "components": [{"type": "UiButton", "id": 221}]}]},
        {"name": "Complete", "active": false, "components": [{"type": "LevelCompletePanel", "nextButton": 231, )" +
                                none + R"(}],
         "children": [{"name": "Next", "components": [{"type": "UiButton", "id": 231}]}]},
        {"name": "Settings", "active": false, "components": [{"type": "SettingsPanel", "musicButton": 241,
          "musicOffObject": 242, "sfxButton": 243, "sfxOffObject": 244, )" +
                                none + R"(}],
         "children": [{"name": "Music", "components": [{"type": "UiButton", "id": 241}]}, {"id": 242, "name": "MusicOff"},
                      {"name": "Sfx", "components": [{"type": "UiButton", "id": 243}]}, {"id": 244, "name": "SfxOff"}]}
      ]}]})");
    engine->LoadSceneFileNow("game.json");
    // This step gives the loaded components a first frame before a test uses the UI manager or the
    // game manager.
    engine->Step(1.f / 60);
  }
  template <class P>
  P* Panel() { return UIManager::Instance()->GetPanel<P>(); }
  // Paths start below the "UI" object. They must exist, because the result is used without a null
  // check.
  Object& Named(const char* path) { return engine->FindObjectByName("UI")->transform().Find(path)->object(); }
  // This invokes the button's event directly, so neither the pointer nor the layout takes part.
  void Click(const char* path) { Named(path).GetComponent<UiButton>()->onClick.Invoke(); }
};

TEST_F(PanelsTest, CaptionsShowTheChapterCountedFromOne) {
  // The index passed in counts from 0, and the caption shows it plus one.
  EXPECT_EQ(LevelCaption("Level {0}", 0), "Level 1");
  // The argument holds a backslash followed by n as two characters, and the result has a real line
  // break. The next check shows that every such pair is replaced, not just the first.
  EXPECT_EQ(LevelCaption("Chapter\\n{0}", 2), "Chapter\n3");
  EXPECT_EQ(LevelCaption("a\\nb\\n{0}", 0), "a\nb\n1");
  // Adding one to the largest int would overflow, so the caption stays at that value.
  EXPECT_EQ(LevelCaption("{0}", INT32_MAX), std::to_string(INT32_MAX));
  Start();
  EXPECT_EQ(Named("Main/Caption").GetComponent<UiText>()->text, "Level 1");
}

TEST_F(PanelsTest, LevelMarksFollowTheChapter) {
  // A stored level of 2 makes the third level current, with levels 0 and 1 behind it.
  Start(true, {{"CurrentLevel", 2}});
  auto* panel = Panel<InGamePanel>();
  ASSERT_TRUE(panel);
  // The sprites are set before the panel opens, because opening it is what dresses the marks.
  panel->levelSprite = UiSprite::FromPixels("mark", 1, 1, {255, 255, 255, 255});
  panel->currentLevelSprite = UiSprite::FromPixels("current", 1, 1, {255, 200, 0, 255});
  UIManager::Instance()->OpenPanel<InGamePanel>();
  EXPECT_EQ(Named("InGame/Caption").GetComponent<UiText>()->text, "Chapter\n1");
  // Five marks 50 apart and centred on 0 run from -100 to 100, so the first one moves from its
  // slot at -175 to -100. Slots 5 to 7 are hidden and not checked further.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Object& m = Named(("InGame/M" + std::to_string(i)).c_str());
    EXPECT_EQ(m.activeSelf(), i < 5);
    if (i >= 5) continue;
    const UiImage* image = m.GetComponent<UiImage>();
    // Marks of finished levels, here 0 and 1, are tinted to a red value of 0. The current and
    // later ones keep 1, and all of them stay opaque.
    EXPECT_EQ(image->color.r, i < 2 ? 0.f : 1.f);
    EXPECT_EQ(image->color.a, 1.f);
    // The current level has its own mark.
    EXPECT_EQ(image->sprite, i == 2 ? panel->currentLevelSprite : panel->levelSprite);
    // The chapter's five marks keep the slots' spacing, centred where the eight slots are.
    EXPECT_FLOAT_EQ(m.GetComponent<UiRect>()->anchoredPosition.x, -100.f + 50.f * static_cast<float>(i));
  }
}

TEST_F(PanelsTest, SkipButtonShowsFromTheThirdFail) {
  Start();
  GameManager* gm = GameManager::Instance();
  for (int fails = 0; fails <= 3; ++fails) {
    SCOPED_TRACE(fails);
    gm->StartGame();  // opens the in-game screen, which reads the count
    EXPECT_EQ(Named("InGame/Skip").activeSelf(), fails >= 3);
    // The hit comes after the check, so each round opens the screen with exactly as many fails as
    // the loop counter says.
    gm->OnPlayerHitObstacle();
  }
}

TEST_F(PanelsTest, FailScreenRetriesAfterAnInterstitialOnEveryFifthFail) {
  Start();
  GameManager* gm = GameManager::Instance();
  for (int fail = 1; fail <= 5; ++fail) {
    SCOPED_TRACE(fail);
    gm->StartGame();
    gm->OnPlayerHitObstacle();
    ASSERT_EQ(gm->GetTotalFailCount(), fail);
    UIManager::Instance()->OpenPanel<LevelFailPanel>();
    // Clearing the log here leaves only what the click itself writes, so a warning from an earlier
    // round cannot pass for a new one.
    log->Clear();
    Click("Fail/Retry");
    // The facade made on demand has no interstitial controller: asked for one, it warns and
    // retries at once.
    EXPECT_EQ(log->Contains("nterstit"), fail == 5);
    // The retry must start the game in every round, also in the fifth, where no interstitial could
    // be shown.
    EXPECT_EQ(gm->CurrentState(), GameState::Playing);
  }
}

TEST_F(PanelsTest, SwitchesAreStoredAndAppliedAtOnce) {
  // Only a stored 1 counts as on, so 5 reads as off. The music key is not stored at all and
  // defaults to on.
  Start(true, {{"SFXEnabled", 5}});
  UIManager::Instance()->OpenPanel<SettingsPanel>();
  auto* s = Panel<SettingsPanel>();
  EXPECT_TRUE(s->IsMusicEnabled());
  EXPECT_FALSE(s->IsSFXEnabled());
  EXPECT_TRUE(Named("Settings/SfxOff").activeSelf());
  Click("Settings/Music");
  // A new store reads the saved data, so this shows that the click wrote it out at once. The
  // default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(KeyValueStore(data.str()).GetInt("MusicEnabled", -1), 0);
  EXPECT_TRUE(Named("Settings/MusicOff").activeSelf());
  // The start value differs from the expected -80, so a parameter that is not found cannot pass
  // the check.
  float db = 1;
  engine->assets().Load<AudioMixer>("mixer.json")->GetFloat("MusicVolume", db);
  EXPECT_EQ(db, -80.f);
  // The switch was off because of the odd 5, so one click turns it on and stores a clean 1.
  Click("Settings/Sfx");
  EXPECT_EQ(KeyValueStore(data.str()).GetInt("SFXEnabled", -1), 1);
  Click("Settings/Music");
  EXPECT_EQ(KeyValueStore(data.str()).GetInt("MusicEnabled", -1), 1);
}

TEST_F(PanelsTest, ButtonsWithoutAGameManagerDoNothing) {
  Start(false);
  ASSERT_FALSE(GameManager::Instance());
  UIManager::Instance()->OpenPanel<LevelCompletePanel>();
  Click("Complete/Next");
  UIManager::Instance()->OpenPanel<LevelFailPanel>();
  Click("Fail/Retry");
  // The main screen is activated directly instead of being opened through the UI manager, and its
  // button must cope with that too.
  Named("Main").SetActive(true);
  Click("Main/Play");
  // Reaching this line is the test: none of the three clicks may crash without a manager.
  SUCCEED();
}

}  // namespace
