#pragma once
// The volume and mute screen: connects five volume sliders with their labels, five mute toggles
// and four test buttons to the volume model of SoundManager. Not one of the game's panels: a
// plain component on a widget object; designers may bind ResetToDefaults to a button.
//
// Channels (slider / label / toggle; SoundManager setter; remembered key; stored mute key):
//   master   SetMasterVolume   "Master"   "MasterMute"
//   music    SetMusicVolume    "Music"    "MusicMute"
//   effects  SetSFXVolume      "SFX"      "SFXMute"
//   interface SetUIVolume      "UI"       "UIMute"
//   ambient  SetAmbientVolume  "Ambient"  "AmbientMute"
//
// First frame: takes SoundManager::Instance, binds the present widgets (sliders, then toggles,
// then buttons), then, with a manager, sets each present slider to the manager's volume and
// writes its label, and sets each present toggle on exactly when its stored mute key holds 1.
// Those setters notify the handlers as a player's change would (only when the value changes).
//
// A slider change sets the channel's volume and rewrites its label ("{0}%" of value x 100
// rounded half to even with showPercentage, else two decimals). Muting remembers the channel's
// volume (in memory only), sets it to 0 and locks the slider; unmuting restores the remembered
// volume (1 when nothing is remembered), unlocks the slider and moves it there. Each mute change
// is stored (1 muted, 0 not) and saved at once, so a mute survives a restart together with the
// stored volume of 0. Missing widgets are skipped everywhere; without a sound manager nothing is
// loaded and the volume calls are skipped.
#include <map>
#include <vector>
#include <string>

#include "AudioSystem/SoundManager.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"

namespace GameAudio {

class AudioSettingsUI : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<AudioSettingsUI>& t);

  // Every channel back to full volume and not muted.
  void ResetToDefaults();

  // ---- read-only views for tests and tools
  const std::map<std::string, float>& PreviousVolumes() const { return previousVolumes; }
  SoundManager* Manager() const { return soundManager.get(); }

  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  enum Channel { Master, Music, SFX, UI, Ambient, kChannels };
  struct ChannelInfo {
    const char* key;      // in previousVolumes
    const char* muteKey;  // in the store
  };
  static const ChannelInfo kInfo[kChannels];

  void InitializeUI();
  void LoadSettings();
  void LoadMuteStates();
  void UpdateVolumeText(eng::UiText* label, float value);

  void OnMasterVolumeChanged(float value) { OnVolumeChanged(Master, value); }
  void OnMusicVolumeChanged(float value) { OnVolumeChanged(Music, value); }
  void OnSFXVolumeChanged(float value) { OnVolumeChanged(SFX, value); }
  void OnUIVolumeChanged(float value) { OnVolumeChanged(UI, value); }
  void OnAmbientVolumeChanged(float value) { OnVolumeChanged(Ambient, value); }
  void OnMasterMuteToggled(bool isMuted) { OnMuteToggled(Master, isMuted); }
  void OnMusicMuteToggled(bool isMuted) { OnMuteToggled(Music, isMuted); }
  void OnSFXMuteToggled(bool isMuted) { OnMuteToggled(SFX, isMuted); }
  void OnUIMuteToggled(bool isMuted) { OnMuteToggled(UI, isMuted); }
  void OnAmbientMuteToggled(bool isMuted) { OnMuteToggled(Ambient, isMuted); }
  void TestMusicSound();
  void TestSFXSound();
  void TestUISound();
  void TestAmbientSound();

  void OnVolumeChanged(Channel c, float value);
  void OnMuteToggled(Channel c, bool isMuted);
  void SetChannelVolume(Channel c, float volume);
  float ChannelVolume(Channel c) const;
  eng::UiSlider* SliderOf(Channel c) const;
  eng::UiText* LabelOf(Channel c) const;
  eng::UiToggle* ToggleOf(Channel c) const;

  // Volume Sliders
  eng::Ref<eng::UiSlider> masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider, uiVolumeSlider,
      ambientVolumeSlider;
  // Volume Text Labels
  eng::Ref<eng::UiText> masterVolumeText, musicVolumeText, sfxVolumeText, uiVolumeText, ambientVolumeText;
  // Mute Toggles
  eng::Ref<eng::UiToggle> masterMuteToggle, musicMuteToggle, sfxMuteToggle, uiMuteToggle, ambientMuteToggle;
  // Test Buttons
  eng::Ref<eng::UiButton> testMusicButton, testSFXButton, testUIButton, testAmbientButton;
  // Settings
  bool showPercentage = true;
  std::string testMusicSound = "TestMusic";
  std::string testSFXSound = "TestSFX";
  std::string testUISound = "TestUI";
  std::string testAmbientSound = "TestAmbient";

  eng::Ref<SoundManager> soundManager;
  std::map<std::string, float> previousVolumes;

  // The listeners this screen added, removed again at destruction (other listeners stay).
  struct Binding {
    eng::Ref<eng::Component> widget;
    eng::EventToken token;
    int kind;  // 0 slider, 1 toggle, 2 button
  };
  std::vector<Binding> bindings_;
};

}  // namespace GameAudio
