#pragma once
// The game's one service for sound effects: designers register every sound by name in one of four
// categories (music, sound effects, interface, ambient); code plays, stops and fades sounds by
// name. Each registered sound gets an audio source of its own on a child object "Sound_<name>";
// ten more children "PooledAudioSource_0".."9" carry silent spare sources. One live instance at a
// time survives scene loads.
//
// Volume model. Each sound's source plays at
//     masterVolume x categoryVolume x (user volume of the category's name) x sound volume
// where the category's name picks the user volume: "Music", "SFX", "UI", "Ambient" (exactly), any
// other name 1. Positional one-shots and fade-ins instead aim at
//     sound volume x (user volume of the list holding the name) x masterVolume.
// The five user volumes are limited to 0..1 (NaN counts as 0), kept in the store under
// "MasterVolume", "MusicVolume", "SFXVolume", "UIVolume" and "AmbientVolume" (default 1), and,
// with a mixer, written to the mixer parameters of the same names as 20 log10(volume) decibels.
// The creation step reads and re-applies the stored volumes.
//
// Names are exact (case-sensitive) everywhere; the first sound of a name in the order music, sfx,
// ui, ambient owns it, a later one logs "Duplicate sound name found: <name>" but still gets its
// source. Play, PlayOneShot and PlayAtPosition of an unknown name log "Sound <name> not found!";
// the other operations ignore unknown names quietly. A sound whose clip is missing or broken is
// reported once, naming the sound and the file, and stays silent.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "InstanceSlot.h"
#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/audio/source.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace GameAudio {

// One registered sound.
struct Sound {
  std::string name;
  std::shared_ptr<eng::AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // 0.1..3
  bool loop = false;
  bool playOnAwake = false;
  eng::Ref<eng::AudioSource> source;  // made by the manager at start-up
  eng::MixerGroupRef mixerGroup;      // takes precedence over the category's group
  static void Reflect(eng::TypeBuilder<Sound>& t);
};

struct SoundCategory {
  std::string categoryName;
  std::vector<Sound> sounds;
  float categoryVolume = 1;  // 0..1
  eng::MixerGroupRef categoryMixerGroup;
  static void Reflect(eng::TypeBuilder<SoundCategory>& t);
};

class SoundManager : public eng::Component {
 public:
  static constexpr int POOL_SIZE = 10;
  static void Reflect(eng::TypeBuilder<SoundManager>& t);

  SoundManager();

  // The live instance: the stored one, else the first active one in the loaded scenes, else a new
  // object "SoundManager" with an empty manager. Null only when no engine exists.
  static SoundManager* Instance();

  // ---- by name
  void Play(const std::string& soundName);
  void PlayOneShot(const std::string& soundName, float volumeScale = 1);
  void PlayAtPosition(const std::string& soundName, glm::vec3 position);
  void Stop(const std::string& soundName);
  void Pause(const std::string& soundName);
  void UnPause(const std::string& soundName);
  bool IsPlaying(const std::string& soundName) const;
  float GetSoundLength(const std::string& soundName) const;

  // ---- by category ("music", "sfx", "ui", "ambient" in any case; other names do nothing)
  void PlayRandomFromCategory(const std::string& categoryName);
  void StopCategory(const std::string& categoryName);
  void StopAllSounds();
  void PauseAllSounds();
  void UnPauseAllSounds();

  // ---- volumes
  void SetMasterVolume(float volume);
  void SetMusicVolume(float volume);
  void SetSFXVolume(float volume);
  void SetUIVolume(float volume);
  void SetAmbientVolume(float volume);
  float MasterVolume() const { return masterVolume; }
  float MusicVolume() const { return musicVolume; }
  float SFXVolume() const { return sfxVolume; }
  float UIVolume() const { return uiVolume; }
  float AmbientVolume() const { return ambientVolume; }

  // ---- fades (a negative duration means defaultFadeDuration). One fade per name: a new fade of
  // a name stops the previous one where it stands. Unknown names are ignored.
  void FadeIn(const std::string& soundName, float duration = -1);   // restarts at 0, ramps up
  void FadeOut(const std::string& soundName, float duration = -1);  // ramps down to 0, then stops
  void CrossFade(const std::string& fadeOutSound, const std::string& fadeInSound, float duration = -1);

  // ---- read-only views for tests and tools
  const SoundCategory& MusicCategory() const { return musicCategory; }
  const SoundCategory& SFXCategory() const { return sfxCategory; }
  const SoundCategory& UICategory() const { return uiCategory; }
  const SoundCategory& AmbientCategory() const { return ambientCategory; }
  // The registered sound of a name, or null.
  const Sound* Find(const std::string& soundName) const;
  const std::vector<eng::Ref<eng::AudioSource>>& PooledSources() const { return pooledSources; }
  const std::shared_ptr<eng::AudioMixer>& Mixer() const { return audioMixer; }

  void OnCreate() override;
  void OnValidate() override;

 private:
  Sound* Lookup(const std::string& soundName) const;
  SoundCategory* GetCategory(const std::string& categoryName);
  void InitializeSounds();
  void InitializeCategory(SoundCategory& category);
  void InitializeAudioSourcePool();
  void UpdateAllVolumes();
  void UpdateCategoryVolume(SoundCategory& category);
  float GetCategoryVolumeByName(const std::string& categoryName) const;
  float GetCategoryVolume(const std::string& soundName) const;
  static bool IsInCategory(const std::string& soundName, const SoundCategory& category);
  void SetVolume(float& field, float volume, const char* parameter);
  void SaveVolumeSettings();
  void LoadVolumeSettings();
  void StopFadeRoutine(const std::string& soundName);
  eng::Routine FadeInRoutine(Sound* sound, float duration);
  eng::Routine FadeOutRoutine(Sound* sound, float duration);

  inline static InstanceSlot<SoundManager> instance{
      {.search = true, .create = true, .keepAcrossLoads = true, .objectName = "SoundManager"}};

  // Audio Mixer
  std::shared_ptr<eng::AudioMixer> audioMixer;
  // Sound Categories
  SoundCategory musicCategory;
  SoundCategory sfxCategory;
  SoundCategory uiCategory;
  SoundCategory ambientCategory;
  // Global Settings
  float masterVolume = 1;
  float musicVolume = 1;
  float sfxVolume = 1;
  float uiVolume = 1;
  float ambientVolume = 1;
  // Fade Settings
  float defaultFadeDuration = 1;

  std::unordered_map<std::string, Sound*> soundDictionary;
  std::unordered_map<std::string, eng::RoutineHandle> fadeRoutines;
  std::vector<eng::Ref<eng::AudioSource>> pooledSources;
};

}  // namespace GameAudio
