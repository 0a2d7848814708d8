#pragma once
// Helpers shared by the sound tests: clips made in code and an engine with a sound module.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/audio/clip.h"
#include "engine/audio/wav.h"
#include "support/fixture.h"

namespace audio_test {

// A mono sine of `seconds` at `hz` and peak `amplitude`.
inline std::vector<float> Sine(float seconds, float hz, float amplitude = 0.5f, int rate = 48000) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(rate));
  return s;
}

inline std::shared_ptr<eng::AudioClip> Tone(float seconds, float hz = 440, int rate = 48000) {
  return eng::AudioClip::FromSamples("tone", 1, rate, Sine(seconds, hz, 0.5f, rate));
}

// The bytes of a 16-bit WAV file of a tone.
inline std::string ToneWav(float seconds, int channels = 1, int rate = 22050) {
  eng::WavData d;
  d.channels = channels;
  d.sampleRate = rate;
  auto mono = Sine(seconds, 440, 0.5f, rate);
  for (float s : mono)
    for (int c = 0; c < channels; ++c) d.samples.push_back(s);
  auto bytes = eng::EncodeWav16(d);
  return std::string(bytes.begin(), bytes.end());
}

// An engine test whose engine has a headless sound module.
class AudioTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddAudio();
  }
  void AddAudio() {
    auto b = std::make_unique<eng::NullAudioBackend>();
    backend = b.get();
    module = &engine->AddModule(std::make_unique<eng::AudioModule>(std::move(b)));
  }
  void Remake() {
    MakeEngine();
    AddAudio();
  }
  eng::NullAudioBackend* backend = nullptr;
  eng::AudioModule* module = nullptr;
};

}  // namespace audio_test
