/*
 * Plays named sounds from four categories, giving each sound its own audio source on a child
 * object, and keeps the volume settings behind them. Start-up builds the sources and a name index
 * into the category lists, then loads the stored volumes, whose setters push levels to the sources
 * just built. Calls by name go through that index, while category calls walk the lists directly. A
 * volume setter limits the value, informs the mixer when there is one, recomputes the affected
 * sources and saves. Fades are coroutines recorded by sound name, so a new fade of a sound
 * replaces the previous one.
 */
#include "AudioSystem/SoundManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/math/random.h"

namespace GameAudio {

namespace {

// Limits a volume to 0..1; NaN counts as 0.
float Volume01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

// Brings a designer value into its range, saying so when it was outside.
void Range(float& v, float lo, float hi, const std::string& what) {
  // A NaN becomes the lower limit and is reported as well, because it compares unequal to the
  // corrected value. A pitch of 5 in the range 0.1 to 3 becomes 3.
  float fixed = std::isnan(v) ? lo : std::clamp(v, lo, hi);
  if (fixed != v)
    eng::Log::Warning(eng::Format("SoundManager: {0} {1} is outside {2}..{3}; using {4}", what, v, lo, hi, fixed));
  v = fixed;
}

}  // namespace

void Sound::Reflect(eng::TypeBuilder<Sound>& t) {
  t.Field("name", &Sound::name);
  t.Field("clip", &Sound::clip);
  t.Field("volume", &Sound::volume);
  t.Field("pitch", &Sound::pitch);
  t.Field("loop", &Sound::loop);
  t.Field("playOnAwake", &Sound::playOnAwake);
  t.State("source", &Sound::source);
  t.Field("mixerGroup", &Sound::mixerGroup);
}

void SoundCategory::Reflect(eng::TypeBuilder<SoundCategory>& t) {
  t.Field("categoryName", &SoundCategory::categoryName);
  t.Field("sounds", &SoundCategory::sounds);
  t.Field("categoryVolume", &SoundCategory::categoryVolume);
  t.Field("categoryMixerGroup", &SoundCategory::categoryMixerGroup);
}

void SoundManager::Reflect(eng::TypeBuilder<SoundManager>& t) {
  t.Menu("Audio/Sound Manager");
  t.Field("audioMixer", &SoundManager::audioMixer);
  t.Field("musicCategory", &SoundManager::musicCategory);
  t.Field("sfxCategory", &SoundManager::sfxCategory);
  t.Field("uiCategory", &SoundManager::uiCategory);
  t.Field("ambientCategory", &SoundManager::ambientCategory);
  t.Field("masterVolume", &SoundManager::masterVolume);
  t.Field("musicVolume", &SoundManager::musicVolume);
  t.Field("sfxVolume", &SoundManager::sfxVolume);
  t.Field("uiVolume", &SoundManager::uiVolume);
  t.Field("ambientVolume", &SoundManager::ambientVolume);
  t.Field("defaultFadeDuration", &SoundManager::defaultFadeDuration);
  t.State("pooledSources", &SoundManager::pooledSources);
  t.Method("Play", &SoundManager::Play);
  // The lambda narrows the call to a name, leaving the volume scale at its default.
  t.Method("PlayOneShot", [](SoundManager& s, const std::string& name) { s.PlayOneShot(name); });
  t.Method("Stop", &SoundManager::Stop);
  t.Method("Pause", &SoundManager::Pause);
  t.Method("UnPause", &SoundManager::UnPause);
  t.Method("PlayRandomFromCategory", &SoundManager::PlayRandomFromCategory);
  t.Method("StopCategory", &SoundManager::StopCategory);
  t.Method("StopAllSounds", &SoundManager::StopAllSounds);
  t.Method("PauseAllSounds", &SoundManager::PauseAllSounds);
  t.Method("UnPauseAllSounds", &SoundManager::UnPauseAllSounds);
  t.Method("SetMasterVolume", &SoundManager::SetMasterVolume);
  t.Method("SetMusicVolume", &SoundManager::SetMusicVolume);
  t.Method("SetSFXVolume", &SoundManager::SetSFXVolume);
  t.Method("SetUIVolume", &SoundManager::SetUIVolume);
  t.Method("SetAmbientVolume", &SoundManager::SetAmbientVolume);
}

// These names must match the strings in GetCategoryVolumeByName exactly; a category with another
// name gets the neutral factor 1 instead of its volume setting.
SoundManager::SoundManager() {
  musicCategory.categoryName = "Music";
  sfxCategory.categoryName = "SFX";
  uiCategory.categoryName = "UI";
  ambientCategory.categoryName = "Ambient";
}

// ---------------------------------------------------------------- instance and set-up

SoundManager* SoundManager::Instance() { return instance.Instance(); }

void SoundManager::OnValidate() {
  for (SoundCategory* c : {&musicCategory, &sfxCategory, &uiCategory, &ambientCategory}) {
    Range(c->categoryVolume, 0, 1, "category \"" + c->categoryName + "\" categoryVolume");
    for (Sound& s : c->sounds) {
      Range(s.volume, 0, 1, "sound \"" + s.name + "\" volume");
      Range(s.pitch, 0.1f, 3, "sound \"" + s.name + "\" pitch");
    }
  }
  // The five volume settings are limited silently, unlike the values of categories and sounds
  // above.
  for (float* v : {&masterVolume, &musicVolume, &sfxVolume, &uiVolume, &ambientVolume}) *v = Volume01(*v);
  // An infinite default would keep a fade loop from ever reaching its end.
  if (!std::isfinite(defaultFadeDuration)) defaultFadeDuration = 1;
}

// The sources must exist before LoadVolumeSettings runs, because its setters apply the levels to
// them. An instance that Adopt turns down builds nothing and loads nothing.
void SoundManager::OnCreate() {
  if (!instance.Adopt(*this)) return;
  InitializeSounds();
  InitializeAudioSourcePool();
  LoadVolumeSettings();
}

void SoundManager::InitializeSounds() {
  InitializeCategory(musicCategory);
  InitializeCategory(sfxCategory);
  InitializeCategory(uiCategory);
  InitializeCategory(ambientCategory);
}

// The name index stores pointers to the elements of category.sounds, so that list must not grow,
// shrink or be reordered afterwards, or the pointers would dangle or name another sound. A sound
// without a usable clip is reported but still gets its source and its index entry.
void SoundManager::InitializeCategory(SoundCategory& category) {
  for (Sound& sound : category.sounds) {
    eng::Object& child = engine().CreateObject("Sound_" + sound.name, &transform());
    eng::AudioSource* source = child.AddComponent<eng::AudioSource>();
    sound.source = source;
    if (!sound.clip)
      eng::Log::Warning("Sound " + sound.name + " has no clip");
    else if (!sound.clip->ok())
      eng::Log::Error("Sound " + sound.name + " has no playable clip: " + sound.clip->error());
    source->SetClip(sound.clip);
    // A starting level from the designer values alone, for example 0.5 * 0.8 = 0.4; the stored
    // user volumes are multiplied in when UpdateCategoryVolume runs.
    source->SetVolume(category.categoryVolume * sound.volume);
    source->SetPitch(sound.pitch);
    source->SetLoop(sound.loop);
    source->SetPlayOnCreate(sound.playOnAwake);
    // The sound's own mixer group takes precedence over the one of its category; with neither, the
    // output is left as it was created.
    if (sound.mixerGroup) source->SetOutput(sound.mixerGroup);
    else if (category.categoryMixerGroup) source->SetOutput(category.categoryMixerGroup);
    if (sound.playOnAwake) source->Play();
    // The first sound with a name keeps it. A later duplicate still has its own source and takes
    // part in the calls that walk its category.
    if (soundDictionary.count(sound.name)) eng::Log::Warning("Duplicate sound name found: " + sound.name);
    else soundDictionary[sound.name] = &sound;
  }
}

void SoundManager::InitializeAudioSourcePool() {
  for (int i = 0; i < POOL_SIZE; ++i) {
    eng::Object& child = engine().CreateObject(eng::Format("PooledAudioSource_{0}", i), &transform());
    eng::AudioSource* source = child.AddComponent<eng::AudioSource>();
    source->SetPlayOnCreate(false);
    pooledSources.emplace_back(source);
  }
}

// ---------------------------------------------------------------- by name

Sound* SoundManager::Lookup(const std::string& soundName) const {
  // The result is null for an unknown name. Play, PlayOneShot and PlayAtPosition warn about that,
  // while the stop, pause, query and fade calls pass over it quietly.
  auto it = soundDictionary.find(soundName);
  return it == soundDictionary.end() ? nullptr : it->second;
}

const Sound* SoundManager::Find(const std::string& soundName) const { return Lookup(soundName); }

void SoundManager::Play(const std::string& soundName) {
  Sound* s = Lookup(soundName);
  if (!s) return eng::Log::Warning("Sound " + soundName + " not found!");
  // The source can be gone although the sound is still indexed, hence the check here and in the
  // calls below.
  if (auto* src = s->source.get()) src->Play();
}

void SoundManager::PlayOneShot(const std::string& soundName, float volumeScale) {
  Sound* s = Lookup(soundName);
  if (!s) return eng::Log::Warning("Sound " + soundName + " not found!");
  if (auto* src = s->source.get()) src->PlayOneShot(s->clip, volumeScale);
}

void SoundManager::PlayAtPosition(const std::string& soundName, glm::vec3 position) {
  Sound* s = Lookup(soundName);
  if (!s) return eng::Log::Warning("Sound " + soundName + " not found!");
  // This does not go through the sound's own source, so the level set there does not apply and has
  // to be worked out: a sound volume of 0.8, a category setting of 0.5 and a master of 0.5 give
  // 0.2.
  eng::AudioSource::PlayClipAtPoint(engine(), s->clip, position, s->volume * GetCategoryVolume(soundName));
}

void SoundManager::Stop(const std::string& soundName) {
  if (Sound* s = Lookup(soundName))
    if (auto* src = s->source.get()) src->Stop();
}

void SoundManager::Pause(const std::string& soundName) {
  if (Sound* s = Lookup(soundName))
    if (auto* src = s->source.get()) src->Pause();
}

void SoundManager::UnPause(const std::string& soundName) {
  if (Sound* s = Lookup(soundName))
    if (auto* src = s->source.get()) src->UnPause();
}

bool SoundManager::IsPlaying(const std::string& soundName) const {
  Sound* s = Lookup(soundName);
  auto* src = s ? s->source.get() : nullptr;
  return src && src->isPlaying();
}

// A known sound without a clip gives 0, the same as an unknown name.
float SoundManager::GetSoundLength(const std::string& soundName) const {
  Sound* s = Lookup(soundName);
  return s && s->clip ? s->clip->length() : 0.f;
}

// ---------------------------------------------------------------- by category

SoundCategory* SoundManager::GetCategory(const std::string& categoryName) {
  std::string lower = categoryName;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold. Through this step "SFX" and "sfx" find the same category.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "music") return &musicCategory;
  if (lower == "sfx") return &sfxCategory;
  if (lower == "ui") return &uiCategory;
  if (lower == "ambient") return &ambientCategory;
  return nullptr;
}

void SoundManager::PlayRandomFromCategory(const std::string& categoryName) {
  SoundCategory* c = GetCategory(categoryName);
  // The empty check protects the draw: with four sounds the index runs from 0 to 3, and with none
  // there would be no valid index.
  if (!c || c->sounds.empty()) return;
  int index = engine().random().Range(0, static_cast<int>(c->sounds.size()));
  Play(c->sounds[static_cast<size_t>(index)].name);
}

void SoundManager::StopCategory(const std::string& categoryName) {
  SoundCategory* c = GetCategory(categoryName);
  if (!c) return;
  // Goes through the list rather than the name index, so sounds that share a name are stopped too.
  for (Sound& s : c->sounds)
    if (auto* src = s.source.get()) src->Stop();
}

void SoundManager::StopAllSounds() {
  for (auto& [name, s] : soundDictionary)
    if (auto* src = s->source.get()) src->Stop();
}

void SoundManager::PauseAllSounds() {
  for (auto& [name, s] : soundDictionary)
    if (auto* src = s->source.get()) src->Pause();
}

void SoundManager::UnPauseAllSounds() {
  for (auto& [name, s] : soundDictionary)
    if (auto* src = s->source.get()) src->UnPause();
}

// ---------------------------------------------------------------- volumes

void SoundManager::SetVolume(float& field, float volume, const char* parameter) {
  // The field is limited before use, so the mixer gets the decibel value of a gain within 0..1; a
  // gain of 0.5 is about -6 dB. Without a mixer the field alone carries the setting.
  field = Volume01(volume);
  if (audioMixer) audioMixer->SetFloat(parameter, eng::AudioMixer::GainToDb(field));
}

void SoundManager::SetMasterVolume(float volume) {
  SetVolume(masterVolume, volume, "MasterVolume");
  // The master is a factor in the level of all four categories, so all are recomputed; the other
  // setters refresh just their own.
  UpdateAllVolumes();
  SaveVolumeSettings();
}

void SoundManager::SetMusicVolume(float volume) {
  SetVolume(musicVolume, volume, "MusicVolume");
  UpdateCategoryVolume(musicCategory);
  SaveVolumeSettings();
}

void SoundManager::SetSFXVolume(float volume) {
  SetVolume(sfxVolume, volume, "SFXVolume");
  UpdateCategoryVolume(sfxCategory);
  SaveVolumeSettings();
}

void SoundManager::SetUIVolume(float volume) {
  SetVolume(uiVolume, volume, "UIVolume");
  UpdateCategoryVolume(uiCategory);
  SaveVolumeSettings();
}

void SoundManager::SetAmbientVolume(float volume) {
  SetVolume(ambientVolume, volume, "AmbientVolume");
  UpdateCategoryVolume(ambientCategory);
  SaveVolumeSettings();
}

void SoundManager::UpdateAllVolumes() {
  UpdateCategoryVolume(musicCategory);
  UpdateCategoryVolume(sfxCategory);
  UpdateCategoryVolume(uiCategory);
  UpdateCategoryVolume(ambientCategory);
}

void SoundManager::UpdateCategoryVolume(SoundCategory& category) {
  const float u = GetCategoryVolumeByName(category.categoryName);
  // With master 0.5, categoryVolume 0.8, user volume 0.5 and sound volume 1 the source gets 0.2.
  // The product is built anew from the stored settings instead of scaling the present level, so
  // repeated calls do not accumulate and a setting of 0 can be raised again.
  for (Sound& s : category.sounds)
    if (auto* src = s.source.get()) src->SetVolume(masterVolume * (category.categoryVolume * (u * s.volume)));
}

// The comparison is case-sensitive, unlike GetCategory.
float SoundManager::GetCategoryVolumeByName(const std::string& categoryName) const {
  if (categoryName == "Music") return musicVolume;
  if (categoryName == "SFX") return sfxVolume;
  if (categoryName == "UI") return uiVolume;
  if (categoryName == "Ambient") return ambientVolume;
  return 1;
}

bool SoundManager::IsInCategory(const std::string& soundName, const SoundCategory& category) {
  return std::any_of(category.sounds.begin(), category.sounds.end(),
                     [&](const Sound& s) { return s.name == soundName; });
}

// Looks for the sound by name in the order music, SFX, UI, ambient, and the first category that
// holds it decides. The master is already included, so callers multiply in just the sound's own
// volume. A name in no category gets the master alone.
float SoundManager::GetCategoryVolume(const std::string& soundName) const {
  if (IsInCategory(soundName, musicCategory)) return musicVolume * masterVolume;
  if (IsInCategory(soundName, sfxCategory)) return sfxVolume * masterVolume;
  if (IsInCategory(soundName, uiCategory)) return uiVolume * masterVolume;
  if (IsInCategory(soundName, ambientCategory)) return ambientVolume * masterVolume;
  return masterVolume;
}

// Writes all five values whichever one changed, so the fields must all hold valid settings before
// the first call. The keys have to stay the same as in LoadVolumeSettings, or a stored value is no
// longer found and falls back to 1.
void SoundManager::SaveVolumeSettings() {
  eng::KeyValueStore& store = engine().store();
  store.SetFloat("MasterVolume", masterVolume);
  store.SetFloat("MusicVolume", musicVolume);
  store.SetFloat("SFXVolume", sfxVolume);
  store.SetFloat("UIVolume", uiVolume);
  store.SetFloat("AmbientVolume", ambientVolume);
  store.Save();
}

void SoundManager::LoadVolumeSettings() {
  eng::KeyValueStore& store = engine().store();
  const std::pair<const char*, float*> stored[] = {{"MasterVolume", &masterVolume},
                                                   {"MusicVolume", &musicVolume},
                                                   {"SFXVolume", &sfxVolume},
                                                   {"UIVolume", &uiVolume},
                                                   {"AmbientVolume", &ambientVolume}};
  // All fields are read before any setter runs, because each setter saves all five: calling
  // SetMasterVolume earlier would overwrite the other stored values with fields not yet loaded. A
  // missing key gives 1.
  for (const auto& [key, field] : stored) {
    *field = store.GetFloat(key, 1);
    // The setters below hold it to 0..1; a stored value outside that range is worth a word.
    if (const float held = Volume01(*field); held != *field)
      eng::Log::Warning(eng::Format("SoundManager: stored \"{0}\" {1} is outside 0..1; using {2}", key, *field, held));
  }
  // Going through the setters limits the values, informs the mixer and updates the sources in one
  // pass; a stored 1.4 ends up as 1 and is written back so.
  SetMasterVolume(masterVolume);
  SetMusicVolume(musicVolume);
  SetSFXVolume(sfxVolume);
  SetUIVolume(uiVolume);
  SetAmbientVolume(ambientVolume);
}

// ---------------------------------------------------------------- fades

void SoundManager::StopFadeRoutine(const std::string& soundName) {
  // A fade that ends by itself leaves its entry behind, so the handle found here may belong to a
  // fade that has already finished.
  auto it = fadeRoutines.find(soundName);
  if (it == fadeRoutines.end()) return;
  StopRoutine(it->second);
  fadeRoutines.erase(it);
}

// A negative duration selects the default, while 0 is kept and jumps straight to the end level.
// The old fade is stopped before the new one starts, since two routines would otherwise write the
// same source's volume in turn.
void SoundManager::FadeIn(const std::string& soundName, float duration) {
  if (duration < 0) duration = defaultFadeDuration;
  Sound* s = Lookup(soundName);
  if (!s) return;
  StopFadeRoutine(soundName);
  eng::RoutineHandle h = StartRoutine(FadeInRoutine(s, duration));
  fadeRoutines[soundName] = h;
}

void SoundManager::FadeOut(const std::string& soundName, float duration) {
  if (duration < 0) duration = defaultFadeDuration;
  Sound* s = Lookup(soundName);
  if (!s) return;
  StopFadeRoutine(soundName);
  eng::RoutineHandle h = StartRoutine(FadeOutRoutine(s, duration));
  fadeRoutines[soundName] = h;
}

// The default is resolved once, so both fades get the same length. If both names are the same, the
// fade-in replaces the fade-out just started.
void SoundManager::CrossFade(const std::string& fadeOutSound, const std::string& fadeInSound, float duration) {
  if (duration < 0) duration = defaultFadeDuration;
  FadeOut(fadeOutSound, duration);
  FadeIn(fadeInSound, duration);
}

// The sound and its manager outlive the routine (it dies with the manager); the source is checked
// at every step.
eng::Routine SoundManager::FadeInRoutine(Sound* sound, float duration) {
  if (auto* src = sound->source.get()) {
    // The volume drops to 0 before Play, so the sound does not begin with a burst at its old
    // level.
    src->SetVolume(0);
    src->Play();
  }
  // The target is worked out once, at the start: volume 0.8 with a category setting of 0.5 and a
  // master of 1 gives 0.4, and a quarter of the way through the source stands at 0.1.
  const float target = sound->volume * GetCategoryVolume(sound->name);
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    // The last step usually overshoots the duration, for example 1.02 of 1 second; the clamp holds
    // the factor at 1.
    if (auto* src = sound->source.get()) src->SetVolume(target * std::clamp(elapsed / duration, 0.f, 1.f));
    co_await eng::Wait::NextFrame();
  }
  // Reaches the exact target, and is the only level step after the start when the duration is 0,
  // where the loop and its division are skipped.
  if (auto* src = sound->source.get()) src->SetVolume(target);
}

eng::Routine SoundManager::FadeOutRoutine(Sound* sound, float duration) {
  auto* first = sound->source.get();
  // Starts from the level the source has now, so a fade-in cut off at 0.3 falls from 0.3 without a
  // jump. From 0.4, the halfway level is 0.2.
  const float start = first ? first->volume() : 0.f;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    if (auto* src = sound->source.get()) src->SetVolume(start + (0 - start) * std::clamp(elapsed / duration, 0.f, 1.f));
    co_await eng::Wait::NextFrame();
  }
  if (auto* src = sound->source.get()) {
    // The level is brought to 0 before the stop, so the end of playback is not heard as a cut.
    src->SetVolume(0);
    src->Stop();
  }
}

}  // namespace GameAudio
