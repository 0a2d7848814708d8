/*
 * Routes the trigger system's named sounds to an installed player or, without one, to the sound
 * manager, dropping empty names before either is asked.
 */
#include "TriggerSystem/Core/SoundCalls.h"

#include "AudioSystem/SoundManager.h"

namespace TriggerSystem {

namespace {

// Every call goes to the sound manager's instance when there is one.
class ManagerCalls : public SoundCalls {
 public:
  // The instance is looked up on each call and never kept, so a manager that appears later is used
  // from then on.
  void Play(const std::string& name) override {
    if (GameAudio::SoundManager* m = GameAudio::SoundManager::Instance()) m->Play(name);
  }
  void Stop(const std::string& name) override {
    if (GameAudio::SoundManager* m = GameAudio::SoundManager::Instance()) m->Stop(name);
  }
  void PlayOneShot(const std::string& name, float volumeScale) override {
    if (GameAudio::SoundManager* m = GameAudio::SoundManager::Instance()) m->PlayOneShot(name, volumeScale);
  }
};

ManagerCalls g_manager;
SoundCalls* g_installed = nullptr;

}  // namespace

// The choice is made per call, so a sound started before an Install is stopped through the player
// current at the stop.
SoundCalls& SoundCalls::Current() { return g_installed ? *g_installed : g_manager; }
void SoundCalls::Install(SoundCalls* calls) { g_installed = calls; }

void PlaySound(const std::string& name) {
  if (!name.empty()) SoundCalls::Current().Play(name);
}

void StopSound(const std::string& name) {
  if (!name.empty()) SoundCalls::Current().Stop(name);
}

void PlaySoundOnce(const std::string& name, float volumeScale) {
  if (!name.empty()) SoundCalls::Current().PlayOneShot(name, volumeScale);
}

}  // namespace TriggerSystem
