#pragma once
// The named sound calls of the trigger system and the win gate.
//
// Traps and the gate address sounds by name ("DoorOpen", a trap's movement sound) through the
// game's sound manager. An empty name is always skipped, and so is every call while no engine
// runs. Tests may install a player of their own in place of the sound manager.
#include <string>

namespace TriggerSystem {

class SoundCalls {
 public:
  virtual ~SoundCalls() = default;
  virtual void Play(const std::string& name) = 0;
  virtual void Stop(const std::string& name) = 0;
  virtual void PlayOneShot(const std::string& name, float volumeScale) = 0;

  // The installed player, else the one that calls the sound manager's instance.
  static SoundCalls& Current();
  // Installs a player in place of the sound manager; null goes back to the sound manager. The
  // caller keeps ownership and removes its player before destroying it.
  static void Install(SoundCalls* calls);
};

// Shorthands that skip the call for an empty name.
void PlaySound(const std::string& name);
void StopSound(const std::string& name);
void PlaySoundOnce(const std::string& name, float volumeScale);

}  // namespace TriggerSystem
