// The game's sounds: loading each file as the game scene reads it (one file per benchmark, a
// fresh asset folder every iteration) and all of them in a row; the game scene's sound set-up on
// OpenAL's loopback device (every sound loaded, the menu music and the wind started, as the
// frame that loads the scene does); one update's slice of effect decoding; and each sound's first
// play: the upload of its samples, or the start of its stream (for a long track also with its
// first stream got ready ahead, and that getting ready). Counters: the file's bytes, and
// the bytes of sound held (clips and the device's buffers and decoders).
//
// The sounds are those of the asset folder's generated/sounds/, Ogg Vorbis or WAV, whichever is
// there; TRAPROAD_SOUND_ASSETS names another asset folder (one holding the WAVs of an older
// build, say, to measure both).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_config.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/clip.h"
#include "engine/audio/openal_backend.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string Root() {
  const char* env = std::getenv("TRAPROAD_SOUND_ASSETS");
  return env && *env ? env : bench::Config().assetRoot;
}

std::vector<std::string> GameSounds() {
  AssetDB db(Root());
  std::vector<std::string> sounds;
  for (const char* ext : {".ogg", ".wav"})
    for (const auto& path : db.List(ext))
      if (path.rfind("generated/sounds/", 0) == 0) sounds.push_back(path);
  return sounds;
}

std::string Named(const std::vector<std::string>& sounds, const std::string& stem) {
  for (const auto& s : sounds)
    if (fs::path(s).stem() == stem) return s;
  return {};
}

// The loopback device, with the log kept quiet; null, the benchmark skipped, without one.
std::unique_ptr<OpenAlBackend> QuietLoopback(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  std::string error;
  auto device = OpenAlBackend::OpenLoopback(error);
  if (!device) state.SkipWithError(error.c_str());
  return device;
}

// Lets every effect still waiting finish decoding, outside the timing.
void DecodeAll() {
  while (AudioClip::pendingDecodes() > 0) AudioClip::DecodePending(1 << 20);
}

void LoadSounds(benchmark::State& state, const std::vector<std::string>& paths) {
  Log::SetStderrEnabled(false);
  const std::string root = Root();
  double bytes = 0, held = 0;
  for (const auto& p : paths) bytes += static_cast<double>(fs::file_size(root + "/" + p));
  for (auto _ : state) {
    AssetDB db(root);
    held = 0;
    for (const auto& p : paths) {
      auto clip = db.Load<AudioClip>(p);
      if (!clip) {
        state.SkipWithError(("cannot load " + p).c_str());
        return;
      }
      held += static_cast<double>(clip->memoryHeld());
      benchmark::DoNotOptimize(clip.get());
    }
    state.PauseTiming();
    DecodeAll();
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
  state.counters["held"] = held;
}

// The game scene's sound set-up: every sound loaded, the menu music and the wind started.
void SoundSetUp(benchmark::State& state) {
  auto device = QuietLoopback(state);
  if (!device) return;
  const auto sounds = GameSounds();
  const std::string root = Root();
  double held = 0, device_held = 0;
  for (auto _ : state) {
    AssetDB db(root);
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const auto& p : sounds) clips.push_back(db.Load<AudioClip>(p));
    std::vector<VoiceId> voices;
    for (const char* stem : {"menu_theme", "wind"})
      voices.push_back(device->Start(db.Load<AudioClip>(Named(sounds, stem)), 0, true, {}));
    state.PauseTiming();
    DecodeAll();
    // What the sounds hold once the effects are decoded and all of them have played once.
    for (auto& c : clips) device->Prepare(c);
    held = 0;
    for (auto& c : clips) held += static_cast<double>(c->memoryHeld());
    for (auto& c : clips) device->Stop(device->Start(c, 0, false, {}));
    device_held = static_cast<double>(device->memoryHeld());
    for (VoiceId v : voices) device->Stop(v);
    clips.clear();
    device->Advance(0);  // lets the device drop its uploads
    state.ResumeTiming();
  }
  state.counters["clips_held"] = held;
  state.counters["device_held"] = device_held;
}

// One update's slice of decoding, over the game's effects loaded at once.
void DecodeSlice(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const auto sounds = GameSounds();
  const std::string root = Root();
  std::unique_ptr<AssetDB> db;
  std::vector<std::shared_ptr<AudioClip>> clips;
  int64_t slices = 0;
  for (auto _ : state) {
    if (AudioClip::pendingDecodes() == 0) {
      state.PauseTiming();
      clips.clear();
      db = std::make_unique<AssetDB>(root);
      for (const auto& p : sounds) clips.push_back(db->Load<AudioClip>(p));
      state.ResumeTiming();
      if (AudioClip::pendingDecodes() == 0) return state.SkipWithError("no sound to decode (WAV files?)");
    }
    benchmark::DoNotOptimize(AudioClip::DecodePending(AudioModule::kDecodeFramesPerUpdate));
    ++slices;
  }
  state.counters["slices"] = static_cast<double>(slices);
}

// A sound's first play, its start and the device's next refill: the clip is loaded (and, where
// `decoded`, an effect decoded, and where `ahead`, a long track's first stream got ready)
// beforehand.
void FirstPlay(benchmark::State& state, const std::string& path, bool decoded, bool ahead = false) {
  auto device = QuietLoopback(state);
  if (!device) return;
  const std::string root = Root();
  for (auto _ : state) {
    state.PauseTiming();
    AssetDB db(root);  // a clip the device has not seen
    std::shared_ptr<const AudioClip> clip = db.Load<AudioClip>(path);
    if (decoded) DecodeAll();
    while (auto loaded = AudioClip::NextLoadedStream())
      if (ahead) device->Prepare(loaded);
    if (ahead) device->Advance(0);
    state.ResumeTiming();
    const VoiceId voice = device->Start(clip, 0, false, {});
    device->Advance(0);  // where a stream opens and queues its first buffers
    state.PauseTiming();
    if (!voice) return state.SkipWithError(("cannot play " + path).c_str());
    device->Stop(voice);
    clip.reset();
    DecodeAll();
    device->Advance(0);  // lets the device drop the upload
    state.ResumeTiming();
  }
}

// A long track's first stream got ready ahead of its first voice (the Advance after the update
// that tells the device of the loaded clip).
void StreamAhead(benchmark::State& state, const std::string& path) {
  auto device = QuietLoopback(state);
  if (!device) return;
  const std::string root = Root();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<AssetDB>(root);
    std::shared_ptr<const AudioClip> clip = db->Load<AudioClip>(path);
    while (AudioClip::NextLoadedStream()) {
    }
    state.ResumeTiming();
    device->Prepare(clip);
    device->Advance(0);
    state.PauseTiming();
    if (device->preparedStreams() != 1) return state.SkipWithError(("nothing got ready for " + path).c_str());
    clip.reset();
    db.reset();
    device->Advance(0);  // lets the device take the stream back
    state.ResumeTiming();
  }
}

const bool registered = [] {
  const auto sounds = GameSounds();
  auto name = [](const std::string& s) { return fs::path(s).filename().string(); };
  for (const auto& s : sounds)
    benchmark::RegisterBenchmark(("BM_LoadSound/" + name(s)).c_str(),
                                 [s](benchmark::State& st) { LoadSounds(st, {s}); })
        ->Unit(benchmark::kMillisecond)->Iterations(50);
  benchmark::RegisterBenchmark("BM_LoadSound/all", [sounds](benchmark::State& st) { LoadSounds(st, sounds); })
      ->Unit(benchmark::kMillisecond)->Iterations(20);
  benchmark::RegisterBenchmark("BM_GameSceneSoundSetUp", SoundSetUp)->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("BM_DecodeSlice", DecodeSlice)->Unit(benchmark::kMillisecond)->Iterations(400);
  for (const auto& s : sounds)
    benchmark::RegisterBenchmark(("BM_FirstPlay/" + name(s)).c_str(),
                                 [s](benchmark::State& st) { FirstPlay(st, s, true); })
        ->Unit(benchmark::kMillisecond)->Iterations(20);
  // A long track whose first stream got ready ahead, and that getting ready.
  for (const auto& s : sounds) {
    AssetDB db(Root());
    if (auto clip = db.Load<AudioClip>(s); !clip || !clip->streamed()) continue;
    benchmark::RegisterBenchmark(("BM_FirstPlayAhead/" + name(s)).c_str(),
                                 [s](benchmark::State& st) { FirstPlay(st, s, true, true); })
        ->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark(("BM_StreamAhead/" + name(s)).c_str(),
                                 [s](benchmark::State& st) { StreamAhead(st, s); })
        ->Unit(benchmark::kMillisecond)->Iterations(20);
  }
  // An effect played before its decode is done streams.
  for (const auto& s : sounds)
    if (fs::path(s).extension() == ".ogg")
      benchmark::RegisterBenchmark(("BM_FirstPlayWhileDecoding/" + name(s)).c_str(),
                                   [s](benchmark::State& st) { FirstPlay(st, s, false); })
          ->Unit(benchmark::kMillisecond)->Iterations(20);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
