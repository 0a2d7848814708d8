// Loading the game's sounds: each sound file as the game scene reads it (one file per
// benchmark, a fresh asset folder every iteration), and all of them in a row. Reports the
// file's bytes and its samples. Then each sound's first play on OpenAL's loopback device: the
// upload of its samples when a voice first starts it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_config.h"
#include "engine/audio/clip.h"
#include "engine/audio/openal_backend.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> GameSounds() {
  AssetDB db(bench::Config().assetRoot);
  std::vector<std::string> sounds;
  for (const auto& path : db.List(".ogg"))
    if (path.rfind("generated/sounds/", 0) == 0) sounds.push_back(path);
  return sounds;
}

void LoadSounds(benchmark::State& state, const std::vector<std::string>& paths) {
  Log::SetStderrEnabled(false);
  const std::string root = bench::Config().assetRoot;
  double bytes = 0, samples = 0;
  for (const auto& p : paths) bytes += static_cast<double>(fs::file_size(root + "/" + p));
  for (auto _ : state) {
    AssetDB db(root);
    samples = 0;
    for (const auto& p : paths) {
      auto clip = db.Load<AudioClip>(p);
      if (!clip) {
        state.SkipWithError(("cannot load " + p).c_str());
        return;
      }
      samples += static_cast<double>(clip->frames() * clip->channels());
      benchmark::DoNotOptimize(clip.get());
    }
  }
  state.counters["bytes"] = bytes;
  state.counters["samples"] = samples;
}

void FirstPlay(benchmark::State& state, const std::string& path) {
  Log::SetStderrEnabled(false);
  std::string error;
  auto device = OpenAlBackend::OpenLoopback(error);
  if (!device) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string root = bench::Config().assetRoot;
  for (auto _ : state) {
    state.PauseTiming();
    AssetDB db(root);  // a clip the device has not seen
    std::shared_ptr<const AudioClip> clip = db.Load<AudioClip>(path);
    state.ResumeTiming();
    const VoiceId voice = device->Start(clip, 0, false, {});
    state.PauseTiming();
    if (!voice) {
      state.SkipWithError(("cannot play " + path).c_str());
      return;
    }
    device->Stop(voice);
    clip.reset();
    device->Advance(0);  // lets the device drop the upload
    state.ResumeTiming();
  }
}

const bool registered = [] {
  const auto sounds = GameSounds();
  for (const auto& s : sounds)
    benchmark::RegisterBenchmark(("BM_LoadSound/" + fs::path(s).filename().string()).c_str(),
                                 [s](benchmark::State& st) { LoadSounds(st, {s}); })
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LoadSound/all", [sounds](benchmark::State& st) { LoadSounds(st, sounds); })
      ->Unit(benchmark::kMillisecond);
  for (const auto& s : sounds)
    benchmark::RegisterBenchmark(("BM_FirstPlay/" + fs::path(s).filename().string()).c_str(),
                                 [s](benchmark::State& st) { FirstPlay(st, s); })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
