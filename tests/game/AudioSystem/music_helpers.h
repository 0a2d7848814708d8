#pragma once
// An engine with a silent sound module over short tone clips, and a scene with a MusicManager
// built from JSON, for the music player tests.
#include <string>
#include <vector>

#include "AudioSystem/MusicManager.h"
#include "engine/audio/audio_module.h"
#include "sound_manager_helpers.h"
#include "support/fixture.h"

namespace music_test {

// {"trackName": ..., "clip": ..., <extra>}
inline std::string Track(const std::string& name, const std::string& clip, const std::string& extra = "") {
  return "{\"trackName\": \"" + name + "\", \"clip\": \"" + clip + "\"" + (extra.empty() ? "" : ", " + extra) + "}";
}
inline std::string List(const std::string& name, const std::vector<std::string>& tracks, const std::string& extra = "") {
  std::string t;
  for (auto& s : tracks) t += (t.empty() ? "" : ", ") + s;
  return "{\"playlistName\": \"" + name + "\", \"tracks\": [" + t + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

class MusicTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Low sample rates keep long clips small; lengths are exact.
    WriteAsset("m/a.wav", sound_test::ToneWav(4, 1000));
    WriteAsset("m/b.wav", sound_test::ToneWav(4, 1000));
    WriteAsset("m/c.wav", sound_test::ToneWav(4, 1000));
    WriteAsset("m/long.wav", sound_test::ToneWav(40, 1000));
    engine->AddModule(std::make_unique<eng::AudioModule>(std::make_unique<eng::NullAudioBackend>()));
  }
  // A scene whose object "Music" carries a manager with these fields (JSON members).
  GameAudio::MusicManager* Load(const std::string& fields) {
    WriteAsset("music.json", "{\"objects\": [{\"name\": \"Music\", \"components\": [{\"type\": \"MusicManager\"" +
                                 (fields.empty() ? "" : ", " + fields) + "}]}]}");
    if (!engine->LoadSceneFileNow("music.json")) return nullptr;
    return GameAudio::MusicManager::Instance();
  }
  // Runs frames of 1/60 s until `seconds` more of game time have passed.
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60)), 1.f / 60); }
  double Now() const { return engine->time().time; }
};

}  // namespace music_test
