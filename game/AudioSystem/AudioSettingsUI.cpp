/*
 * Ties the audio settings widgets to SoundManager and the key-value store. Widgets and keys are
 * addressed by Channel, so one handler body serves all five channels. Start-up binds the listeners
 * first and loads values afterwards, which means loading runs through the same handlers as a
 * player's change. Volumes are read from the manager, mute flags from the store, and
 * previousVolumes holds the level a mute replaced. The listeners added are recorded in bindings_
 * so that OnDestroy can take them off again.
 */
#include "AudioSystem/AudioSettingsUI.h"

#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/math/mathf.h"

namespace GameAudio {

// Rows follow the order of the Channel enum, which indexes them. A flag already stored is found
// only under its muteKey, so renaming a key makes that toggle load as off.
const AudioSettingsUI::ChannelInfo AudioSettingsUI::kInfo[kChannels] = {
    {"Master", "MasterMute"}, {"Music", "MusicMute"}, {"SFX", "SFXMute"}, {"UI", "UIMute"}, {"Ambient", "AmbientMute"}};

void AudioSettingsUI::Reflect(eng::TypeBuilder<AudioSettingsUI>& t) {
  t.Menu("Audio/Audio Settings UI");
  t.Field("masterVolumeSlider", &AudioSettingsUI::masterVolumeSlider);
  t.Field("musicVolumeSlider", &AudioSettingsUI::musicVolumeSlider);
  t.Field("sfxVolumeSlider", &AudioSettingsUI::sfxVolumeSlider);
  t.Field("uiVolumeSlider", &AudioSettingsUI::uiVolumeSlider);
  t.Field("ambientVolumeSlider", &AudioSettingsUI::ambientVolumeSlider);
  t.Field("masterVolumeText", &AudioSettingsUI::masterVolumeText);
  t.Field("musicVolumeText", &AudioSettingsUI::musicVolumeText);
  t.Field("sfxVolumeText", &AudioSettingsUI::sfxVolumeText);
  t.Field("uiVolumeText", &AudioSettingsUI::uiVolumeText);
  t.Field("ambientVolumeText", &AudioSettingsUI::ambientVolumeText);
  t.Field("masterMuteToggle", &AudioSettingsUI::masterMuteToggle);
  t.Field("musicMuteToggle", &AudioSettingsUI::musicMuteToggle);
  t.Field("sfxMuteToggle", &AudioSettingsUI::sfxMuteToggle);
  t.Field("uiMuteToggle", &AudioSettingsUI::uiMuteToggle);
  t.Field("ambientMuteToggle", &AudioSettingsUI::ambientMuteToggle);
  t.Field("testMusicButton", &AudioSettingsUI::testMusicButton);
  t.Field("testSFXButton", &AudioSettingsUI::testSFXButton);
  t.Field("testUIButton", &AudioSettingsUI::testUIButton);
  t.Field("testAmbientButton", &AudioSettingsUI::testAmbientButton);
  t.Field("showPercentage", &AudioSettingsUI::showPercentage);
  t.Field("testMusicSound", &AudioSettingsUI::testMusicSound);
  t.Field("testSFXSound", &AudioSettingsUI::testSFXSound);
  t.Field("testUISound", &AudioSettingsUI::testUISound);
  t.Field("testAmbientSound", &AudioSettingsUI::testAmbientSound);
  t.State("soundManager", &AudioSettingsUI::soundManager);
  t.Method("ResetToDefaults", &AudioSettingsUI::ResetToDefaults);
}

// ---------------------------------------------------------------- channels

eng::UiSlider* AudioSettingsUI::SliderOf(Channel c) const {
  // Indexed by Channel, so the order must match the enum: Music is 1 and picks musicVolumeSlider.
  // kChannels is a count, not a valid index. The result is null for a slider that is not assigned.
  const eng::Ref<eng::UiSlider>* all[] = {&masterVolumeSlider, &musicVolumeSlider, &sfxVolumeSlider, &uiVolumeSlider,
                                          &ambientVolumeSlider};
  return all[c]->get();
}

eng::UiText* AudioSettingsUI::LabelOf(Channel c) const {
  const eng::Ref<eng::UiText>* all[] = {&masterVolumeText, &musicVolumeText, &sfxVolumeText, &uiVolumeText,
                                        &ambientVolumeText};
  return all[c]->get();
}

eng::UiToggle* AudioSettingsUI::ToggleOf(Channel c) const {
  const eng::Ref<eng::UiToggle>* all[] = {&masterMuteToggle, &musicMuteToggle, &sfxMuteToggle, &uiMuteToggle,
                                          &ambientMuteToggle};
  return all[c]->get();
}

void AudioSettingsUI::SetChannelVolume(Channel c, float volume) {
  SoundManager* sm = soundManager.get();
  if (!sm) return;
  switch (c) {
    case Master: sm->SetMasterVolume(volume); break;
    case Music: sm->SetMusicVolume(volume); break;
    case SFX: sm->SetSFXVolume(volume); break;
    case UI: sm->SetUIVolume(volume); break;
    case Ambient: sm->SetAmbientVolume(volume); break;
    default: break;
  }
}

float AudioSettingsUI::ChannelVolume(Channel c) const {
  SoundManager* sm = soundManager.get();
  if (!sm) return 1;
  switch (c) {
    case Master: return sm->MasterVolume();
    case Music: return sm->MusicVolume();
    case SFX: return sm->SFXVolume();
    case UI: return sm->UIVolume();
    case Ambient: return sm->AmbientVolume();
    default: return 1;
  }
}

// ---------------------------------------------------------------- first frame

void AudioSettingsUI::OnFirstFrame() {
  // The manager comes first because LoadSettings reads volumes from it and does nothing without
  // it. Binding comes before loading so that a stored mute, put on its toggle, reaches
  // OnMuteToggled and locks the slider.
  soundManager = SoundManager::Instance();
  InitializeUI();
  LoadSettings();
}

void AudioSettingsUI::InitializeUI() {
  using VolumeHandler = void (AudioSettingsUI::*)(float);
  using MuteHandler = void (AudioSettingsUI::*)(bool);
  using TestHandler = void (AudioSettingsUI::*)();
  const VolumeHandler volume[kChannels] = {&AudioSettingsUI::OnMasterVolumeChanged, &AudioSettingsUI::OnMusicVolumeChanged,
                                           &AudioSettingsUI::OnSFXVolumeChanged, &AudioSettingsUI::OnUIVolumeChanged,
                                           &AudioSettingsUI::OnAmbientVolumeChanged};
  const MuteHandler mute[kChannels] = {&AudioSettingsUI::OnMasterMuteToggled, &AudioSettingsUI::OnMusicMuteToggled,
                                       &AudioSettingsUI::OnSFXMuteToggled, &AudioSettingsUI::OnUIMuteToggled,
                                       &AudioSettingsUI::OnAmbientMuteToggled};
  for (int i = 0; i < kChannels; ++i)
    if (eng::UiSlider* s = SliderOf(Channel(i))) {
      // The lambda copies the member pointer, because it lives on after this function's tables are
      // gone. The 0 in the binding marks a slider and tells OnDestroy which cast to use.
      VolumeHandler h = volume[i];
      bindings_.push_back({eng::Ref<eng::Component>(s), s->onValueChanged.AddListener([this, h](float v) { (this->*h)(v); }, this), 0});
    }
  for (int i = 0; i < kChannels; ++i)
    if (eng::UiToggle* g = ToggleOf(Channel(i))) {
      MuteHandler h = mute[i];
      bindings_.push_back({eng::Ref<eng::Component>(g), g->onValueChanged.AddListener([this, h](bool on) { (this->*h)(on); }, this), 1});
    }
  const std::pair<eng::UiButton*, TestHandler> tests[] = {
      {testMusicButton.get(), &AudioSettingsUI::TestMusicSound},
      {testSFXButton.get(), &AudioSettingsUI::TestSFXSound},
      {testUIButton.get(), &AudioSettingsUI::TestUISound},
      {testAmbientButton.get(), &AudioSettingsUI::TestAmbientSound}};
  for (const auto& [b, test] : tests)
    if (b) {
      TestHandler h = test;  // a plain copy: clang 14 cannot capture a structured binding
      bindings_.push_back({eng::Ref<eng::Component>(b), b->onClick.AddListener([this, h] { (this->*h)(); }, this), 2});
    }
}

void AudioSettingsUI::LoadSettings() {
  if (!soundManager) return;
  for (int i = 0; i < kChannels; ++i)
    if (eng::UiSlider* s = SliderOf(Channel(i))) {
      s->SetValue(ChannelVolume(Channel(i)));
      // Written directly because a slider already at this value sends no notification, and its
      // label would stay as it was.
      UpdateVolumeText(LabelOf(Channel(i)), ChannelVolume(Channel(i)));
    }
  // Comes last because a toggle turning on sets its channel to 0; sliders filled after that would
  // read 0 from the manager.
  LoadMuteStates();
}

void AudioSettingsUI::LoadMuteStates() {
  eng::KeyValueStore& store = engine().store();
  // A key never stored reads as 0, and a value other than 1 also counts as not muted.
  for (int i = 0; i < kChannels; ++i)
    if (eng::UiToggle* g = ToggleOf(Channel(i))) g->SetIsOn(store.GetInt(kInfo[i].muteKey, 0) == 1);
}

void AudioSettingsUI::OnDestroy() {
  for (Binding& b : bindings_) {
    eng::Component* w = b.widget.get();
    // The widget can be destroyed before this screen, and then there is nothing to remove the
    // listener from.
    if (!w) continue;
    // The kind must agree with the widget's real type, as static_cast does not check it.
    if (b.kind == 0) static_cast<eng::UiSlider*>(w)->onValueChanged.RemoveListener(b.token);
    else if (b.kind == 1) static_cast<eng::UiToggle*>(w)->onValueChanged.RemoveListener(b.token);
    else static_cast<eng::UiButton*>(w)->onClick.RemoveListener(b.token);
  }
  bindings_.clear();
}

// ---------------------------------------------------------------- handlers

void AudioSettingsUI::UpdateVolumeText(eng::UiText* label, float value) {
  if (!label) return;
  // A value of 0.125 gives 12.5, which rounds to the even 12 and shows as 12%; with showPercentage
  // off, 0.75 shows as 0.75.
  if (showPercentage) label->text = eng::Format("{0}%", eng::RoundToInt(value * 100));
  else label->text = eng::Format("{0:F2}", value);
}

void AudioSettingsUI::OnVolumeChanged(Channel c, float value) {
  SetChannelVolume(c, value);
  eng::UiSlider* s = SliderOf(c);
  UpdateVolumeText(LabelOf(c), s ? s->value() : value);
}

void AudioSettingsUI::OnMuteToggled(Channel c, bool isMuted) {
  eng::UiSlider* s = SliderOf(c);
  if (isMuted) {
    // Read before the next line sets the channel to 0, or the level would be lost. The slider
    // itself stays where it stands.
    previousVolumes[kInfo[c].key] = ChannelVolume(c);
    SetChannelVolume(c, 0);
    if (s) s->interactable = false;
  } else {
    auto it = previousVolumes.find(kInfo[c].key);
    const float level = it != previousVolumes.end() ? it->second : 1.f;
    // Set directly and not left to the slider. Say the slider stands at 0.6: muting records 0.6
    // and drops the channel to 0 without moving the slider, so SetValue(0.6) below changes
    // nothing, sends no notification, and the channel would stay silent.
    SetChannelVolume(c, level);
    if (s) {
      s->interactable = true;
      s->SetValue(level);
    }
  }
  eng::KeyValueStore& store = engine().store();
  store.SetInt(kInfo[c].muteKey, isMuted ? 1 : 0);
  // Saved with the volume it goes with: the volume setters saved before this write.
  store.Save();
}

// The music and ambient tests use Play, the effect and interface tests PlayOneShot at scale 1. An
// empty sound name turns a test off.
void AudioSettingsUI::TestMusicSound() {
  if (SoundManager* sm = soundManager.get(); sm && !testMusicSound.empty()) sm->Play(testMusicSound);
}

void AudioSettingsUI::TestSFXSound() {
  if (SoundManager* sm = soundManager.get(); sm && !testSFXSound.empty()) sm->PlayOneShot(testSFXSound, 1);
}

void AudioSettingsUI::TestUISound() {
  if (SoundManager* sm = soundManager.get(); sm && !testUISound.empty()) sm->PlayOneShot(testUISound, 1);
}

void AudioSettingsUI::TestAmbientSound() {
  if (SoundManager* sm = soundManager.get(); sm && !testAmbientSound.empty()) sm->Play(testAmbientSound);
}

// ---------------------------------------------------------------- reset

void AudioSettingsUI::ResetToDefaults() {
  for (int i = 0; i < kChannels; ++i)
    if (eng::UiSlider* s = SliderOf(Channel(i))) s->SetValue(1);
  for (int i = 0; i < kChannels; ++i)
    if (eng::UiToggle* g = ToggleOf(Channel(i))) g->SetIsOn(false);
  // Has to follow the toggles: unmuting puts a remembered volume back into the manager, and this
  // overrides it. It also reaches channels that have no slider.
  for (int i = 0; i < kChannels; ++i) SetChannelVolume(Channel(i), 1);
}

}  // namespace GameAudio
