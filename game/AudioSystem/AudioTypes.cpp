#include "game/Registration.h"

#include "AudioSystem/AudioSettingsUI.h"
#include "AudioSystem/AudioSource3D.h"
#include "AudioSystem/MusicManager.h"
#include "UISystem/MessageBoxPanel.h"
#include "UISystem/UIButton.h"
#include "engine/core/registry.h"

// Registers the component and record types of the music player, the positional emitter, the audio settings screen and the button extras.
void RegisterAudioAndWidgetTypes(eng::Registry& r) {
  r.Register<GameAudio::MusicTrack>("MusicTrack");
  r.Register<GameAudio::Playlist>("Playlist");
  r.Register<GameAudio::MusicManager>("MusicManager");
  r.Register<GameAudio::AudioSource3D>("AudioSource3D");
  r.Register<GameAudio::AudioSettingsUI>("AudioSettingsUI");
  r.Register<GameUI::UIButton>("UIButton");
  r.Register<GameUI::MessageBoxData>("MessageBoxData");
  r.Register<GameUI::MessageBoxPanel>("MessageBoxPanel");
}
