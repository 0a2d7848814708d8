// The volume and mute screen: loading, mutes that survive a restart, reset, labels, test
// buttons and its listeners.
#include <gtest/gtest.h>

#include "AudioSystem/AudioSettingsUI.h"
#include "engine/data/store.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "sound_manager_helpers.h"

using namespace eng;
using GameAudio::AudioSettingsUI;
using sound_test::SoundJson;

namespace {

// Builds a settings screen from JSON, moves its widgets and checks three places that must follow:
// the sound manager, the labels and the store on disk. The channel names here form both the widget
// names and the screen's field names, so a test can reach a widget as channel plus kind, such as
// musicSlider. Screen loads the manager and the widgets together, and one frame must then run
// before the screen has connected them. Tests about stored settings write the store and restart
// the engine before they call Screen.
const char* kChannels[] = {"master", "music", "sfx", "ui", "ambient"};

class SettingsTest : public sound_test::SoundManagerTest {
 protected:
  // A manager with the four test sounds and a screen with every widget. `fields` go to the
  // screen, `toggleOn` marks the toggles that are on in the file.
  AudioSettingsUI* Screen(const std::string& fields = "", const std::string& toggleOn = "") {
    // Ids are a kind digit followed by the channel's index: music has index 1, so its slider is
    // 11, its label 21 and its toggle 31. The buttons are 40 to 43 and the screen is 50. The
    // scheme stays free of clashes while an index has one digit.
    std::string widgets, refs;
    for (int i = 0; i < 5; ++i) {
      const std::string c = kChannels[i], n = std::to_string(i);
      const bool on = !toggleOn.empty() && toggleOn == c;
      widgets += "{\"id\": 1" + n + ", \"name\": \"" + c + "Slider\", \"components\": [{\"type\": \"UiRect\"}, {\"type\": \"UiSlider\"}]}, ";
      widgets += "{\"id\": 2" + n + ", \"name\": \"" + c + "Label\", \"components\": [{\"type\": \"UiRect\"}, {\"type\": \"UiText\"}]}, ";
      widgets += "{\"id\": 3" + n + ", \"name\": \"" + c + "Toggle\", \"components\": [{\"type\": \"UiRect\"}, {\"type\": \"UiToggle\"" +
                 (on ? ", \"isOn\": true" : "") + "}]}, ";
      refs += ", \"" + c + "VolumeSlider\": 1" + n + ", \"" + c + "VolumeText\": 2" + n + ", \"" + c + "MuteToggle\": 3" + n;
    }
    const char* buttons[] = {"testMusicButton", "testSFXButton", "testUIButton", "testAmbientButton"};
    for (int i = 0; i < 4; ++i) {
      widgets += "{\"id\": 4" + std::to_string(i) + ", \"name\": \"" + buttons[i] +
                 "\", \"components\": [{\"type\": \"UiRect\"}, {\"type\": \"UiImage\"}, {\"type\": \"UiButton\"}]}, ";
      refs += ", \"" + std::string(buttons[i]) + "\": 4" + std::to_string(i);
    }
    // Each widget entry ends with a comma and each reference begins with one, so the Settings
    // object must come last in the list and the references must follow the type.
    const std::string screen = "{\"name\": \"Canvas\", \"components\": [{\"type\": \"UiCanvas\"}, {\"type\": \"UiRect\"}], \"children\": [" +
                               widgets + "{\"id\": 50, \"name\": \"Settings\", \"components\": [{\"type\": \"AudioSettingsUI\"" +
                               refs + (fields.empty() ? "" : ", " + fields) + "}]}]}";
    sm = Load(Category("musicCategory", SoundJson("TestMusic", "s/long.wav")) + ", " +
                  Category("sfxCategory", SoundJson("TestSFX", "s/one.wav")) + ", " +
                  Category("uiCategory", SoundJson("TestUI", "s/half.wav")) + ", " +
                  Category("ambientCategory", SoundJson("TestAmbient", "s/long.wav")),
              screen);
    Object* o = engine->FindObjectByName("Settings");
    return o ? o->GetComponent<AudioSettingsUI>() : nullptr;
  }
  template <class W>
  W* Widget(const std::string& name) {
    // Gives null both when no object has the name and when the object lacks the component.
    Object* o = engine->FindObjectByName(name);
    return o ? o->GetComponent<W>() : nullptr;
  }
  UiSlider* Slider(const char* c) { return Widget<UiSlider>(std::string(c) + "Slider"); }
  UiToggle* Toggle(const char* c) { return Widget<UiToggle>(std::string(c) + "Toggle"); }
  std::string Label(const char* c) { return Widget<UiText>(std::string(c) + "Label")->text; }
  // What the store file on disk holds now.
  KeyValueStore OnDisk() { return KeyValueStore(data.str()); }
  // Writes a store file, then starts a new engine that reads it.
  void StoreAndRestart(int musicMute, float musicVolume) {
    {
      KeyValueStore s(data.str());
      // A negative value writes no mute key at all, which is a different case from a stored 0.
      if (musicMute >= 0) s.SetInt("MusicMute", musicMute);
      s.SetFloat("MusicVolume", musicVolume);
      // The new engine reads the file, so the values must be saved before the restart.
      s.Save();
    }
    Restart();
  }

  // Set by Screen and belongs to the current engine; after a new engine is made it is stale until
  // Screen runs again.
  GameAudio::SoundManager* sm = nullptr;
};

TEST_F(SettingsTest, MutingRemembersTheVolumeStoresBothAndUnmutingRestoresIt) {
  AudioSettingsUI* ui = Screen();
  ASSERT_TRUE(ui);
  // The first frame connects the screen: it finds the manager, brings the widgets to the stored
  // levels and adds its listeners.
  Frames(1);
  ASSERT_EQ(ui->Manager(), sm);
  for (const char* c : kChannels) {
    EXPECT_FLOAT_EQ(Slider(c)->value(), 1) << c;
    EXPECT_EQ(Label(c), "100%") << c;
    EXPECT_FALSE(Toggle(c)->isOn()) << c;
  }
  Slider("music")->SetValue(0.8f);
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 0.8f);
  EXPECT_EQ(Label("music"), "80%");

  // Muting remembers the slider's 0.8, sets the channel to 0 and locks the slider. The slider must
  // not follow the channel down, or the level to return to would vanish from view.
  Toggle("music")->SetIsOn(true);
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 0);
  EXPECT_FALSE(Slider("music")->interactable);
  EXPECT_FLOAT_EQ(Slider("music")->value(), 0.8f);  // the slider keeps showing the level
  EXPECT_EQ(Label("music"), "80%");
  EXPECT_FLOAT_EQ(ui->PreviousVolumes().at("Music"), 0.8f);
  // Both halves of the mute are on disk, so it survives a restart.
  KeyValueStore disk = OnDisk();
  // A separate store object reads the file, so these checks fail if the mute changed the engine's
  // values without saving them.
  EXPECT_EQ(disk.GetInt("MusicMute", -1), 1);
  EXPECT_FLOAT_EQ(disk.GetFloat("MusicVolume", -1), 0);
  EXPECT_FLOAT_EQ(sm->MasterVolume(), 1);  // other channels untouched

  Toggle("music")->SetIsOn(false);
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 0.8f);
  EXPECT_TRUE(Slider("music")->interactable);
  EXPECT_FLOAT_EQ(Slider("music")->value(), 0.8f);
  EXPECT_EQ(OnDisk().GetInt("MusicMute", -1), 0);
}

TEST_F(SettingsTest, AStoredMuteComesBackAfterARestart) {
  // A mute stored earlier left a volume of 0 beside its flag; the level from before the mute is
  // not in the store.
  StoreAndRestart(1, 0);
  AudioSettingsUI* ui = Screen();
  Frames(1);
  EXPECT_FLOAT_EQ(Slider("music")->value(), 0);
  EXPECT_TRUE(Toggle("music")->isOn());
  EXPECT_FALSE(Slider("music")->interactable);
  EXPECT_FLOAT_EQ(ui->PreviousVolumes().at("Music"), 0);  // what the mute handler found
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 0);

  // Loading put the slider at 0 before the toggle was turned on, so 0 is what the handler
  // remembered and what unmuting restores. The slider is unlocked, and the player can raise it
  // from there.
  Toggle("music")->SetIsOn(false);
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 0);
  EXPECT_TRUE(Slider("music")->interactable);
  EXPECT_FLOAT_EQ(Slider("music")->value(), 0);
}

TEST_F(SettingsTest, AToggleLeftOnInTheFileIsTurnedOffAndUnmutesToFullVolume) {
  // No mute flag is stored, only a volume of 0.5, while the scene file has the toggle on.
  StoreAndRestart(-1, 0.5f);
  Screen("", "music");
  ASSERT_TRUE(Toggle("music")->isOn());
  // Loading finds no stored mute and turns the toggle off. That runs the unmute handler with no
  // remembered level, and its fallback of 1 replaces the 0.5 just loaded.
  Frames(1);
  EXPECT_FALSE(Toggle("music")->isOn());
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 1);  // nothing was remembered, whatever was stored
  EXPECT_FLOAT_EQ(Slider("music")->value(), 1);
  EXPECT_EQ(Label("music"), "100%");
}

TEST_F(SettingsTest, ResetWhileMutedEndsWithFullVolumesAndTheRestoredSliderLevel) {
  AudioSettingsUI* ui = Screen();
  Frames(1);
  Slider("music")->SetValue(0.8f);
  Slider("sfx")->SetValue(0.3f);
  Toggle("music")->SetIsOn(true);
  ui->ResetToDefaults();
  for (float v : {sm->MasterVolume(), sm->MusicVolume(), sm->SFXVolume(), sm->UIVolume(), sm->AmbientVolume()})
    EXPECT_FLOAT_EQ(v, 1);
  EXPECT_FALSE(Toggle("music")->isOn());
  EXPECT_TRUE(Slider("music")->interactable);
  // The unmute moved the slider back to the remembered level after it had gone to 1.
  EXPECT_FLOAT_EQ(Slider("music")->value(), 0.8f);
  EXPECT_EQ(Label("music"), "80%");
  // This channel was not muted, so no unmute moves its slider after the reset has set it to 1.
  EXPECT_FLOAT_EQ(Slider("sfx")->value(), 1);
  EXPECT_EQ(OnDisk().GetInt("MusicMute", -1), 0);
  EXPECT_FLOAT_EQ(OnDisk().GetFloat("MusicVolume", -1), 1);
}

// The values are exact in binary, so the ties are real. Percentages round a half to the even
// number: 12.5 becomes 12 and 37.5 becomes 38. Two decimals round a half up: 0.125 becomes 0.13.
TEST_F(SettingsTest, LabelsShowRoundedPercentagesOrTwoDecimals) {
  struct Case {
    bool percent;
    float value;
    const char* text;
  } cases[] = {
      {true, 0.5f, "50%"},  {true, 0.125f, "12%"},  {true, 0.375f, "38%"}, {true, 0, "0%"},
      {false, 0.5f, "0.50"}, {false, 0.125f, "0.13"}, {false, 1, "1.00"},
  };
  for (bool percent : {true, false}) {
    // The label format comes from the scene file, so each format needs a new engine and a screen
    // loaded anew.
    MakeEngine();
    AddAudio();
    Screen(percent ? "" : "\"showPercentage\": false");
    Frames(1);
    for (const Case& c : cases) {
      if (c.percent != percent) continue;
      SCOPED_TRACE(c.text);
      Slider("ui")->SetValue(c.value);
      EXPECT_EQ(Label("ui"), c.text);
      EXPECT_FLOAT_EQ(sm->UIVolume(), c.value);
    }
  }
}

TEST_F(SettingsTest, TestButtonsPlayTheirSoundsAndAnEmptyNameDoesNothing) {
  Screen("\"testUISound\": \"\", \"testAmbientSound\": \"Missing\"");
  Frames(1);
  // Drops anything logged while loading, so the warning count below covers the button presses
  // alone.
  log->Clear();
  Widget<UiButton>("testMusicButton")->Click();
  EXPECT_TRUE(sm->IsPlaying("TestMusic"));
  Widget<UiButton>("testSFXButton")->Click();
  EXPECT_EQ(SourceOf(sm, "TestSFX")->oneShotsPlaying(), 1);
  EXPECT_FALSE(SourceOf(sm, "TestSFX")->isPlaying());  // a one-shot, not the source's own play
  Widget<UiButton>("testUIButton")->Click();
  EXPECT_EQ(SourceOf(sm, "TestUI")->oneShotsPlaying(), 0);
  // Checked before the ambient press, which is meant to warn: an empty name is skipped silently,
  // while an unknown one is reported by the manager.
  EXPECT_EQ(log->Count(LogLevel::Warning), 0);
  Widget<UiButton>("testAmbientButton")->Click();
  EXPECT_TRUE(log->Contains("Sound Missing not found!"));
  EXPECT_FALSE(sm->IsPlaying("TestAmbient"));
}

TEST_F(SettingsTest, DestroyingTheScreenRemovesOnlyItsOwnListeners) {
  Screen();
  Frames(1);
  UiSlider* slider = Slider("music");
  float seen = -1;
  slider->onValueChanged.AddListener([&](float v) { seen = v; });
  // The screen's own listener and the one added above.
  ASSERT_EQ(slider->onValueChanged.listenerCount(), 2u);
  engine->Destroy(engine->FindObjectByName("Settings"));
  // Destroy takes effect with a frame, so the listeners are counted after one has run. The slider
  // pointer stays valid because the widgets are children of the canvas and not of the destroyed
  // object.
  Frames(1);
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 1u);
  EXPECT_EQ(Toggle("music")->onValueChanged.listenerCount(), 0u);
  EXPECT_EQ(Widget<UiButton>("testMusicButton")->onClick.listenerCount(), 0u);
  // Moving the slider now reaches the test's listener but no longer the manager, whose volume
  // stays at 1.
  slider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(seen, 0.4f);
  EXPECT_FLOAT_EQ(sm->MusicVolume(), 1);
}

}  // namespace
