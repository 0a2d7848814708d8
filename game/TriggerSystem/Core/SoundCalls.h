#pragma once
// The named sound calls of the trigger system and the win gate.
//
// Traps and the gate address sounds by name ("DoorOpen", a trap's movement sound) and never
// require a sound player: every call is skipped quietly when none is installed, and an empty
// name is always skipped. The game's sound manager installs itself here; tests install a
// recorder.
#include <string>

namespace TriggerSystem {

class SoundCalls {
 public:
  virtual ~SoundCalls() = default;
  virtual void Play(const std::string& name) = 0;
  virtual void Stop(const std::string& name) = 0;
  virtual void PlayOneShot(const std::string& name, float volumeScale) = 0;

  // The installed player, or null. Install(nullptr) removes it; the caller keeps ownership and
  // removes its player before destroying it.
  static SoundCalls* Current();
  static void Install(SoundCalls* calls);
};

// Shorthands that skip the call without a player or with an empty name.
void PlaySound(const std::string& name);
void StopSound(const std::string& name);
void PlaySoundOnce(const std::string& name, float volumeScale);

}  // namespace TriggerSystem
