#include "TriggerSystem/Core/SoundCalls.h"

namespace TriggerSystem {

namespace {
SoundCalls* g_installed = nullptr;
}

SoundCalls* SoundCalls::Current() { return g_installed; }
void SoundCalls::Install(SoundCalls* calls) { g_installed = calls; }

void PlaySound(const std::string& name) {
  if (name.empty()) return;
  if (SoundCalls* s = SoundCalls::Current()) s->Play(name);
}

void StopSound(const std::string& name) {
  if (name.empty()) return;
  if (SoundCalls* s = SoundCalls::Current()) s->Stop(name);
}

void PlaySoundOnce(const std::string& name, float volumeScale) {
  if (name.empty()) return;
  if (SoundCalls* s = SoundCalls::Current()) s->PlayOneShot(name, volumeScale);
}

}  // namespace TriggerSystem
