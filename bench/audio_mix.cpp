// Mixing cost: 32 sources playing at once, CPU time per second of audio (one iteration renders
// one second). The loopback device mixes, resamples and pans exactly as a player's device would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "bench_config.h"
#include "engine/app/engine_types.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace eng;

namespace {

constexpr int kSources = 32;

// A different one-second clip per source: tones at 44.1 kHz (resampled to the device's 48 kHz).
std::shared_ptr<AudioClip> Clip(int i) {
  const int rate = 44100;
  std::vector<float> s(rate);
  const float hz = 110.f * std::pow(2.f, float(i % 24) / 12);
  for (int k = 0; k < rate; ++k) s[size_t(k)] = 0.03f * std::sin(2 * 3.14159265f * hz * float(k) / rate);
  return AudioClip::FromSamples("tone", 1, rate, std::move(s));
}

// 32 looping sources, half of them positional around the listener, moving a little each frame.
void Populate(Engine& engine, std::vector<AudioSource*>& sources) {
  static bool registered = false;
  if (!registered) RegisterEngineTypes();
  registered = true;
  for (int i = 0; i < kSources; ++i) {
    Object& o = engine.CreateObject("S");
    float a = float(i) * 0.7f;
    o.transform().SetPosition({4 * std::cos(a), 0, 4 * std::sin(a)});
    auto* s = o.AddComponent<AudioSource>();
    s->SetClip(Clip(i));
    s->SetLoop(true);
    s->SetSpatialBlend(i % 2 ? 1.f : 0.f);
    s->SetPitch(1 + 0.01f * float(i % 5));
    s->Play();
    sources.push_back(s);
  }
}

void Move(std::vector<AudioSource*>& sources, int frame) {
  for (size_t i = 0; i < sources.size(); ++i) {
    float a = float(i) * 0.7f + float(frame) * 0.01f;
    sources[i]->transform().SetPosition({4 * std::cos(a), 0, 4 * std::sin(a)});
  }
}

// The whole path: the engine's frames at 60 per second, each source's gain, pitch and direction
// sent to OpenAL, and the loopback device rendering the frame's sound.
void BM_Mix32Sources_PerSecondOfAudio(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  std::string error;
  auto backend = OpenAlBackend::OpenLoopback(error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  backend->SetCapturing(false);
  Engine engine(bench::Config());
  engine.AddModule(std::make_unique<AudioModule>(std::move(backend)));
  std::vector<AudioSource*> sources;
  Populate(engine, sources);
  int frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      Move(sources, ++frame);
      engine.Step(1.f / 60);
    }
  }
  state.counters["voices"] = kSources;
}
BENCHMARK(BM_Mix32Sources_PerSecondOfAudio)->Unit(benchmark::kMillisecond);

// OpenAL's share alone: one second of 32 voices rendered in 60 blocks.
void BM_Render32Voices_PerSecondOfAudio(benchmark::State& state) {
  std::string error;
  auto backend = OpenAlBackend::OpenLoopback(error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (int i = 0; i < kSources; ++i) {
    clips.push_back(Clip(i));
    VoiceParams p;
    p.gain = 1;
    p.direction = i % 2 ? glm::vec3(std::cos(float(i)), 0, std::sin(float(i))) : glm::vec3(0);
    backend->Start(clips.back(), 0, true, p);
  }
  for (auto _ : state)
    for (int f = 0; f < 60; ++f) benchmark::DoNotOptimize(backend->Render(800));
  state.counters["voices"] = kSources;
}
BENCHMARK(BM_Render32Voices_PerSecondOfAudio)->Unit(benchmark::kMillisecond);

// The headless bookkeeping: one second of frames with 32 sources and no sound device.
void BM_Headless32Sources_PerSecond(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  Engine engine(bench::Config());
  engine.AddModule(std::make_unique<AudioModule>(std::make_unique<NullAudioBackend>()));
  std::vector<AudioSource*> sources;
  Populate(engine, sources);
  int frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      Move(sources, ++frame);
      engine.Step(1.f / 60);
    }
  }
}
BENCHMARK(BM_Headless32Sources_PerSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
