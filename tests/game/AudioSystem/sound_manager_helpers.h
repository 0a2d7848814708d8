#pragma once
// A scene with a SoundManager built from JSON, over tone clips written into the test's assets.
#include <string>

#include "AudioSystem/SoundManager.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "support/fixture.h"

namespace sound_test {

// The bytes of a mono 16-bit WAV of a 441 Hz tone at half scale.
inline std::string ToneWav(float seconds, int rate = 44100) {
  eng::WavData d;
  d.channels = 1;
  d.sampleRate = rate;
  const size_t n = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < n; ++i)
    d.samples.push_back(0.5f * std::sin(2.0f * 3.14159265f * 441.f * float(i) / float(rate)));
  auto bytes = eng::EncodeWav16(d);
  return std::string(bytes.begin(), bytes.end());
}

// One sound entry: {"name": ..., "clip": ..., <extra>}.
inline std::string SoundJson(const std::string& name, const std::string& clip, const std::string& extra = "") {
  return "{\"name\": \"" + name + "\", \"clip\": \"" + clip + "\"" + (extra.empty() ? "" : ", " + extra) + "}";
}

class SoundManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("s/one.wav", ToneWav(1));
    WriteAsset("s/half.wav", ToneWav(0.5f));
    WriteAsset("s/long.wav", ToneWav(3));
    WriteAsset("m.json", R"({"type": "AudioMixer",
      "groups": [{"name": "Master"}, {"name": "Music"}, {"name": "SFX"}, {"name": "UI"}, {"name": "Ambient"}],
      "parameters": [{"name": "MasterVolume", "group": "Master"}, {"name": "MusicVolume", "group": "Music"},
                     {"name": "SFXVolume", "group": "SFX"}, {"name": "UIVolume", "group": "UI"},
                     {"name": "AmbientVolume", "group": "Ambient"}, {"name": "MusicSwitch", "group": "Music"},
                     {"name": "SFXSwitch", "group": "SFX"}]})");
    AddAudio();
  }
  virtual void AddAudio() { engine->AddModule(std::make_unique<eng::AudioModule>(std::make_unique<eng::NullAudioBackend>())); }
  // Starts over with a new engine over the same assets and store folder.
  void Restart() {
    MakeEngine();
    AddAudio();
  }
  // Loads a scene whose object "SoundManager" carries a manager with these fields (a JSON object
  // body without braces) and returns the manager.
  GameAudio::SoundManager* Load(const std::string& fields, const std::string& moreObjects = "") {
    WriteAsset("scene.json", "{\"objects\": [{\"name\": \"SoundManager\", \"components\": [{\"type\": \"SoundManager\"" +
                                 (fields.empty() ? "" : ", " + fields) + "}]}" +
                                 (moreObjects.empty() ? "" : ", " + moreObjects) + "]}");
    if (!engine->LoadSceneFileNow("scene.json")) return nullptr;
    return GameAudio::SoundManager::Instance();
  }
  static std::string Category(const std::string& key, const std::string& sounds, const std::string& extra = "") {
    return "\"" + key + "\": {\"sounds\": [" + sounds + "]" + (extra.empty() ? "" : ", " + extra) + "}";
  }
  eng::AudioSource* SourceOf(GameAudio::SoundManager* sm, const std::string& name) {
    const GameAudio::Sound* s = sm->Find(name);
    return s ? s->source.get() : nullptr;
  }
};

}  // namespace sound_test
