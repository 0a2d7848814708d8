#pragma once
// A sound player for tests: installed as the game's sound calls for its lifetime, it records every
// call as "<verb> <name>" (a one-shot with its volume to one decimal: "PlayOneShot DoorOpen 1.0").
#include <string>
#include <vector>

#include "TriggerSystem/Core/SoundCalls.h"

namespace testing_support {

class SoundLog : public TriggerSystem::SoundCalls {
 public:
  SoundLog() { SoundCalls::Install(this); }
  ~SoundLog() override { SoundCalls::Install(nullptr); }
  void Play(const std::string& n) override { calls.push_back("Play " + n); }
  void Stop(const std::string& n) override { calls.push_back("Stop " + n); }
  void PlayOneShot(const std::string& n, float v) override {
    calls.push_back("PlayOneShot " + n + " " + std::to_string(v).substr(0, 3));
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (auto& c : calls) n += c == call;
    return n;
  }
  std::vector<std::string> calls;
};

}  // namespace testing_support
