#pragma once
// The OpenAL Soft backend: a sound device for players, or a loopback device that renders into
// memory, so tests hear exactly what a player would.
//
// Every voice is an OpenAL source relative to a listener that never moves: the engine has already
// applied distance, Doppler and the mixer (see AudioModule), so OpenAL only mixes, resamples and
// pans by each voice's direction. Clips with their samples in memory are uploaded once per clip
// (when a voice first starts them, or when Prepare says they are complete) and freed after the
// last voice using them is gone and the clip itself has been released. A clip without them (a
// long Ogg Vorbis track, or an effect still decoding; see engine/audio/clip.h) streams: its voice
// decodes a few buffers ahead of what plays, refilled at every Advance, and loops by decoding its
// start again, without a gap. Start only takes the voice: its decoder opens and its first
// buffers are decoded at the next Advance, one new stream an Advance, so a frame that starts
// several (a scene's load) pays for none of them.
//
// A long track's first voice finds that work done ahead: Prepare of a streamed clip (the sound
// module calls it in the update after the clip loaded) lists it, and the first Advance that opens
// no voice's decoder opens the clip's decoder in a stream of its own and decodes and uploads its
// first buffers, one clip an Advance. The first voice that starts the clip at its start takes
// that stream and only queues the buffers; it plays exactly the samples, at exactly the time, of a
// voice without it. Later voices, and a first voice started elsewhere in the clip or moved before
// it played, open their own. A stream got ready holds a decoder's working memory (256 KiB for the
// game's files), a buffer of decoded samples (16 KiB) and its OpenAL buffers (two of 16 KiB
// filled) until its clip plays or is released. A few sources are made ahead too, in quiet
// Advances after a run's first frames, for the first voices.
//
// Loopback: the device renders only when asked. Advance(seconds) renders that much stereo sound
// (48 000 frames per second unless chosen otherwise) and keeps it for TakeCaptured(), up to ten
// minutes of it; Render(frames) renders on demand without keeping anything. While voices stream,
// it renders in slices with their queues refilled in between, as a device's own pace would.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/backend.h"

namespace eng {

class OpenAlBackend : public AudioBackend {
 public:
  // The default sound device; null with `error` set when none can be opened.
  static std::unique_ptr<OpenAlBackend> OpenDevice(std::string& error);
  // A loopback device rendering float stereo at `sampleRate`; null with `error` set when the
  // library lacks the loopback extension.
  static std::unique_ptr<OpenAlBackend> OpenLoopback(std::string& error, int sampleRate = 48000);
  ~OpenAlBackend() override;

  std::string_view name() const override;
  VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop,
                const VoiceParams& params) override;
  void Stop(VoiceId id) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetLooping(VoiceId id, bool loop) override;
  void Seek(VoiceId id, float seconds) override;
  void SetParams(VoiceId id, const VoiceParams& params) override;
  VoiceStatus Status(VoiceId id) const override;
  void Prepare(const std::shared_ptr<const AudioClip>& clip) override;
  int activeVoices() const override;
  void Advance(double seconds) override;
  // Bytes of sound the backend holds: uploaded clips, and the buffers and decoders of streams.
  size_t memoryHeld() const;
  // Streams got ready ahead (see above) that no voice has taken yet.
  size_t preparedStreams() const;

  bool loopback() const;
  int sampleRate() const;
  // Loopback only (empty otherwise): renders `frames` stereo frames now, interleaved left, right.
  std::vector<float> Render(int frames);
  // Loopback only: what Advance rendered since the last call, interleaved left, right.
  std::vector<float> TakeCaptured();
  // Loopback only: when off, Advance renders and drops the sound.
  void SetCapturing(bool capturing);

 private:
  struct Impl;
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The game's sound output: the headless backend when `headless`, else the default sound device;
// without a device, one warning and the headless backend, so the game runs on silent.
std::unique_ptr<AudioBackend> OpenSoundOutput(bool headless);

}  // namespace eng
