#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define TRAPROAD_AL_LOOPBACK 1
#else
// The browser's OpenAL (over Web Audio) has no extension header and no loopback device; it
// does take float samples. The extensions' names used here, with the values they define:
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#define AL_SOURCE_RADIUS 0x1031
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#define TRAPROAD_AL_LOOPBACK 0
#endif
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "engine/audio/clip.h"
#include "engine/audio/vorbis.h"
#include "engine/core/log.h"

namespace eng {

namespace {

constexpr float kMaxGain = 16;  // +24 dB: the loudest any voice may be driven
constexpr size_t kMaxCapturedSeconds = 600;
// A streamed voice keeps this many buffers of this many frames queued (about 0.37 s at 44.1 kHz),
// starts with two of them, and the loopback device renders at most a slice between refills.
constexpr int kStreamBuffers = 4;
constexpr int kStreamChunk = 4096;
constexpr int kStartBuffers = 2;
constexpr int kRenderSlice = 1024;
// Sources made ahead, one an Advance that opens no decoder and gets no stream ready, from the
// Advance after the first kQuietAdvances (a run's first frames load its first scene), so the
// first voices (a scene's music and ambience, its first effects) find theirs made.
constexpr int kSourcesAhead = 4;
constexpr int kQuietAdvances = 30;

// While a device is looked for, the sound library and the system's sound layer below it write
// their own complaints to stderr (a line per driver tried); the game says in one line of its own
// log what came of it, so their output is dropped for that moment.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

struct Buffer {
  std::weak_ptr<const AudioClip> clip;
  ALuint id = 0;
  int users = 0;
  size_t bytes = 0;
};

// A voice that decodes its clip as it plays: its own decoder and a ring of queued buffers. Kept
// for the next streamed voice when its voice ends.
//
// A stream may be got ready ahead for a clip's first voice (OpenAlBackend::Prepare): its decoder
// opened at the clip's start and, for a clip of at least kStartBuffers buffers, those first
// buffers decoded and uploaded (`primed`), so that voice's first fill only queues them. It is the
// same decoder reading the same frames in the same calls as the voice's own first fill would, so
// the voice sounds exactly the same.
struct Stream {
  VorbisDecoder decoder;
  ALuint ids[kStreamBuffers] = {};
  // The queued buffers in play order (a ring from `first`) and the clip frame each starts at.
  ALuint queue[kStreamBuffers] = {};
  int64_t starts[kStreamBuffers] = {};
  int first = 0, count = 0;
  ALuint spare[kStreamBuffers] = {};
  int spares = 0;
  std::vector<int16_t> pcm;
  int64_t next = 0;    // the clip frame the decoder reads next
  bool loop = false;
  bool ended = false;  // nothing more to queue: the end of a clip that does not loop, or bad data
  bool paused = false;
  bool started = false;  // its voice's first fill is done: the decoder opened, the first buffers queued
  // Got ready ahead: uploaded buffers holding the clip's first frames, in order, not yet queued,
  // and the frame the decoder reads after them.
  ALuint primed[kStartBuffers] = {};
  int primedCount = 0;
  int64_t primedNext = 0;
  // Every buffer spare, nothing queued or primed.
  void Reset() {
    first = count = 0;
    for (int i = 0; i < kStreamBuffers; ++i) spare[i] = ids[i];
    spares = kStreamBuffers;
    primedCount = 0;
  }
  // As a stream never used: for the next voice.
  void Recycle() {
    decoder.Close();
    Reset();
    started = false;
  }
};

// A streamed clip whose first voice may get a stream got ready ahead (null until it is).
struct Ahead {
  std::weak_ptr<const AudioClip> clip;
  Stream* stream = nullptr;
};

struct Voice {
  ALuint source = 0;
  const AudioClip* clip = nullptr;
  std::shared_ptr<const AudioClip> hold;  // keeps the samples alive while OpenAL reads them
  Stream* stream = nullptr;               // set for a voice that streams its clip
};

}  // namespace

struct OpenAlBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int rate = 48000;
  bool floatBuffers = false;
  bool sourceRadius = false;
  LPALCRENDERSAMPLESSOFT render = nullptr;

  std::unordered_map<VoiceId, Voice> voices;
  std::unordered_map<const AudioClip*, Buffer> buffers;
  std::vector<ALuint> freeSources;
  std::vector<std::unique_ptr<Stream>> streams;
  std::vector<Stream*> freeStreams;
  std::vector<Ahead> ahead;  // in load order
  bool decoderOpened = false;  // a voice's decoder was opened in this Advance
  int advances = 0;
  int sourcesAhead = 0;  // made so far
  ALuint primer = 0;     // a moment of mono silence the sources made ahead are set up with
  int streaming = 0;  // voices that stream now
  VoiceId next = 1;
  bool warnedNoVoice = false;

  double pendingFrames = 0;
  bool capturing = true;
  std::vector<float> captured;
  std::vector<float> scratch;

  void Current() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end() && it->second.clip.lock() == clip) return it->second.id;
    if (it != buffers.end()) {  // a freed clip's address was reused: drop the stale upload
      if (it->second.users > 0) return 0;
      alDeleteBuffers(1, &it->second.id);
      buffers.erase(it);
    }
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& s = clip->samples();
    const ALsizei rateHz = clip->sampleRate();
    if (const auto pcm = clip->pcm16(); !pcm.empty()) {
      alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                   static_cast<ALsizei>(pcm.size_bytes()), rateHz);
    } else if (floatBuffers) {
      alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, s.data(),
                   static_cast<ALsizei>(s.size() * sizeof(float)), rateHz);
    } else {
      std::vector<int16_t> pcm(s.size());
      for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(s[i] < 0 ? s[i] * 32768.f : s[i] * 32767.f));
      alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                   static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rateHz);
    }
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    ALint bytes = 0;
    alGetBufferi(id, AL_SIZE, &bytes);
    buffers[clip.get()] = {clip, id, 0, static_cast<size_t>(std::max<ALint>(bytes, 0))};
    return id;
  }

  ALuint TakeSource() {
    if (!freeSources.empty()) {
      ALuint s = freeSources.back();
      freeSources.pop_back();
      return s;
    }
    return NewSource();
  }

  ALuint NewSource() {
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s, AL_MAX_GAIN, kMaxGain);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    return s;
  }

  void Apply(ALuint s, const VoiceParams& p) const {
    float gain = std::isfinite(p.gain) ? std::clamp(p.gain, 0.f, kMaxGain) : 0.f;
    float pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.01f, 8.f) : 1.f;
    glm::vec3 d = p.direction;
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!std::isfinite(len) || len < 1e-6f) d = {0, 0, 1};  // centred: straight ahead
    else d /= len;
    alSourcef(s, AL_GAIN, gain);
    alSourcef(s, AL_PITCH, pitch);
    alSource3f(s, AL_POSITION, d.x, d.y, -d.z);  // OpenAL looks down -z
    if (sourceRadius) {
      float spread = std::isfinite(p.spread) ? std::clamp(p.spread, 0.f, 360.f) : 0.f;
      alSourcef(s, AL_SOURCE_RADIUS, std::sin(std::min(spread, 180.f) * 0.5f * 3.14159265f / 180.f));
    }
  }

  void Release(std::unordered_map<VoiceId, Voice>::iterator it) {
    Voice& v = it->second;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);  // for a streamed voice, unqueues every buffer
    freeSources.push_back(v.source);
    if (v.stream) {
      v.stream->Recycle();
      freeStreams.push_back(v.stream);
      --streaming;
    } else if (auto b = buffers.find(v.clip); b != buffers.end()) {
      --b->second.users;
    }
    voices.erase(it);
  }

  static bool Finished(ALuint s) {
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING && state != AL_PAUSED;
  }
  // A streamed voice whose queue ran dry before its end (a long frame) is not done: the next
  // refill queues more and plays on.
  static bool Done(const Voice& v) { return Finished(v.source) && (!v.stream || v.stream->ended); }

  Stream* TakeStream() {
    if (!freeStreams.empty()) {
      Stream* s = freeStreams.back();
      freeStreams.pop_back();
      return s;
    }
    auto s = std::make_unique<Stream>();
    alGetError();
    alGenBuffers(kStreamBuffers, s->ids);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    s->pcm.resize(size_t(kStreamChunk) * 2);
    s->decoder.Reserve();
    s->Reset();
    streams.push_back(std::move(s));
    return streams.back().get();
  }

  // Puts `frame` (limited to the clip) at the head of an empty queue.
  static void SeekStream(Stream& s, const AudioClip& clip, int64_t frame) {
    if (frame < 0 || frame >= clip.frames()) frame = 0;
    if (s.decoder.open() && !s.decoder.Seek(frame)) {
      frame = 0;
      s.decoder.Seek(0);
    }
    s.next = frame;
    s.ended = false;
  }

  // Takes back the buffers the source has played and queues up to `most` new ones. A stream's
  // first fill, only where `mayOpen`, opens its decoder (reads the file's codebooks) and queues
  // kStartBuffers buffers; a stream got ready ahead has them already.
  void Fill(Voice& v, int most, bool mayOpen = true) {
    Stream& s = *v.stream;
    const AudioClip& clip = *v.hold;
    int added = 0;
    if (!s.started) {
      if (!mayOpen || s.ended) return;
      if (!s.decoder.open()) {
        decoderOpened = true;
        if (!s.decoder.Open(clip.encoded()) || s.decoder.channels() != clip.channels() ||
            (s.next > 0 && !s.decoder.Seek(s.next))) {
          s.decoder.Close();
          s.ended = true;  // the clip's data cannot be decoded: the voice ends
          return;
        }
      }
      s.started = true;
      most = std::min(most, kStartBuffers);
    }
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && s.count > 0; --processed) {
      ALuint id = 0;
      alSourceUnqueueBuffers(v.source, 1, &id);
      s.spare[s.spares++] = id;
      s.first = (s.first + 1) % kStreamBuffers;
      --s.count;
    }
    // Queued only now: a stopped source counts every buffer it holds as played.
    for (int i = 0; i < s.primedCount; ++i, ++added) {
      alSourceQueueBuffers(v.source, 1, &s.primed[i]);
      const int at = (s.first + s.count) % kStreamBuffers;
      s.queue[at] = s.primed[i];
      s.starts[at] = int64_t(i) * kStreamChunk;
      ++s.count;
    }
    if (s.primedCount > 0) s.next = s.primedNext;
    s.primedCount = 0;
    const int ch = clip.channels();
    for (; added < most && s.spares > 0 && !s.ended; ++added) {
      const int64_t start = s.next;
      int got = 0;
      bool rewound = false;  // at the start again, nothing read since
      while (got < kStreamChunk) {
        const int n = s.decoder.Read(s.pcm.data() + size_t(got) * size_t(ch), kStreamChunk - got);
        got += n;
        s.next += n;
        if (n > 0) rewound = false;
        if (got == kStreamChunk) break;
        // The decoder stopped: the clip's end, where a loop goes on from its start, or bad data.
        if (!s.loop || s.next < clip.frames() || rewound || !s.decoder.Seek(0)) {
          s.ended = true;
          break;
        }
        s.next = 0;
        rewound = true;
      }
      if (got == 0) break;
      const ALuint id = s.spare[--s.spares];
      Upload(id, clip, s.pcm.data(), got);
      alSourceQueueBuffers(v.source, 1, &id);
      const int at = (s.first + s.count) % kStreamBuffers;
      s.queue[at] = id;
      s.starts[at] = start;
      ++s.count;
    }
  }

  static void Upload(ALuint id, const AudioClip& clip, const int16_t* pcm, int frames) {
    const int ch = clip.channels();
    alBufferData(id, ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm,
                 static_cast<ALsizei>(size_t(frames) * size_t(ch) * sizeof(int16_t)), clip.sampleRate());
  }

  // Refills every stream; of the streams just started, one makes its first fill per call, so
  // voices started together (a scene's music and ambience) spread their start over as many
  // frames, whether their streams were got ready ahead or not.
  void RefillStreams() {
    if (streaming == 0) return;
    bool opened = false;
    for (auto& [id, v] : voices) {
      if (!v.stream) continue;
      const bool wasStarted = v.stream->started;
      Fill(v, kStreamBuffers, !opened);
      opened = opened || (!wasStarted && v.stream->started);
      if (!v.stream->paused && v.stream->count > 0 && Finished(v.source)) alSourcePlay(v.source);
    }
  }

  void AddAhead(const std::shared_ptr<const AudioClip>& clip) {
    for (const auto& [id, v] : voices)
      if (v.hold == clip) return;  // its first voice plays already
    for (const Ahead& a : ahead)
      if (a.clip.lock() == clip) return;
    ahead.push_back({clip, nullptr});
  }

  // Gets the stream of the first clip waiting ready: opens its decoder and decodes and uploads its
  // first buffers. Null when it cannot (the voice will find the same fault as it starts).
  Stream* OpenAhead(const AudioClip& clip) {
    Stream* s = TakeStream();
    if (!s) return nullptr;
    auto fail = [&] {
      s->Recycle();
      freeStreams.push_back(s);
      return nullptr;
    };
    if (!s->decoder.Open(clip.encoded()) || s->decoder.channels() != clip.channels()) return fail();
    if (clip.frames() >= int64_t(kStartBuffers) * kStreamChunk) {
      for (int i = 0; i < kStartBuffers; ++i) {
        if (s->decoder.Read(s->pcm.data(), kStreamChunk) != kStreamChunk) return fail();
        const ALuint id = s->spare[--s->spares];
        Upload(id, clip, s->pcm.data(), kStreamChunk);
        s->primed[s->primedCount++] = id;
      }
      s->primedNext = int64_t(kStartBuffers) * kStreamChunk;
    }
    return s;
  }

  // One clip's stream got ready a call; false when none was waiting.
  bool PrepareNext() {
    for (size_t i = 0; i < ahead.size(); ++i) {
      if (ahead[i].stream) continue;
      std::shared_ptr<const AudioClip> clip = ahead[i].clip.lock();
      if (clip) ahead[i].stream = OpenAhead(*clip);
      if (!ahead[i].stream) ahead.erase(ahead.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    return false;
  }

  void MakeSourceAhead() {
    if (advances <= kQuietAdvances || sourcesAhead >= kSourcesAhead) return;
    ++sourcesAhead;
    const ALuint s = NewSource();
    if (!s) return;
#ifdef __EMSCRIPTEN__
    // The browser's sound library sets up a source's positional stage the first time a mono
    // buffer is put on it, and keeps it once the buffer is taken off: a moment of silence put on,
    // started, asked after and taken off here spares the first effect that takes this source
    // that work, and the first frame that plays and follows sounds the first run of that code.
    if (!primer) {
      const int16_t silence = 0;
      alGetError();
      alGenBuffers(1, &primer);
      if (alGetError() == AL_NO_ERROR) alBufferData(primer, AL_FORMAT_MONO16, &silence, sizeof silence, rate);
      if (alGetError() != AL_NO_ERROR) primer = 0;
    }
    if (primer) {
      alSourcei(s, AL_BUFFER, static_cast<ALint>(primer));
      alSourcePlay(s);
      ALint state = AL_STOPPED;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
#endif
    freeSources.push_back(s);
  }

  // The stream for a clip's new voice starting at `frame`: the one got ready ahead for its first
  // voice when that voice starts at the clip's start, else a plain one.
  Stream* TakeStreamFor(const std::shared_ptr<const AudioClip>& clip, int64_t frame) {
    for (size_t i = 0; i < ahead.size(); ++i) {
      if (ahead[i].clip.lock() != clip) continue;
      Stream* s = ahead[i].stream;
      ahead.erase(ahead.begin() + static_cast<std::ptrdiff_t>(i));
      if (!s) break;
      if (frame != 0) s->Recycle();
      return s;
    }
    return TakeStream();
  }

  // The play position of a streamed voice, in frames.
  int64_t StreamFrame(const Voice& v) const {
    const Stream& s = *v.stream;
    int64_t frame = s.next;
    if (s.count > 0) {
      ALint offset = 0;
      alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
      frame = s.starts[s.first] + std::max<ALint>(offset, 0);
    }
    const int64_t length = v.hold->frames();
    return length > 0 ? frame % length : 0;
  }

  void Collect() {
    for (size_t i = 0; i < ahead.size();) {
      if (!ahead[i].clip.expired()) {
        ++i;
        continue;
      }
      if (Stream* s = ahead[i].stream) {
        s->Recycle();
        freeStreams.push_back(s);
      }
      ahead.erase(ahead.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto it = voices.begin(); it != voices.end();) {
      if (Done(it->second)) {
        auto dead = it++;
        Release(dead);
      } else {
        ++it;
      }
    }
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.users <= 0 && it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Setup() {
    Current();
    floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32");
    sourceRadius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS");
    alDistanceModel(AL_NONE);  // distance gain is the engine's
    alDopplerFactor(0);        // and so is the Doppler shift
    alListener3f(AL_POSITION, 0, 0, 0);
  }

  // Renders in slices while voices stream, so their queues are refilled as a device would.
  void RenderInto(float* out, int frames) {
    if (!render || frames <= 0) return;
    if (streaming == 0) return render(device, out, frames);
    for (int done = 0; done < frames;) {
      const int n = std::min(kRenderSlice, frames - done);
      RefillStreams();
      render(device, out + size_t(done) * 2, n);
      done += n;
    }
  }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string& error) {
  QuietStderr quiet;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no sound device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    error = "the sound device refused a context";
    alcCloseDevice(device);
    return nullptr;
  }
  auto im = std::make_unique<Impl>();
  im->device = device;
  im->context = context;
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  if (rate > 0) im->rate = rate;
  im->Setup();
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(im)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(std::string& error, int sampleRate) {
#if !TRAPROAD_AL_LOOPBACK
  (void)sampleRate;
  error = "the OpenAL library has no loopback device";
  return nullptr;
#else
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "the OpenAL library has no loopback device";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !render) {
    error = "the OpenAL library has no loopback device";
    return nullptr;
  }
  if (sampleRate < 8000 || sampleRate > 192000) sampleRate = 48000;
  ALCdevice* device = open(nullptr);
  if (!device) {
    error = "the loopback device could not be opened";
    return nullptr;
  }
  std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate};
  // Plain stereo panning and no limiter, so levels measure as the gains say.
  if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
  if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
    attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  attrs.push_back(0);
  ALCcontext* context = alcCreateContext(device, attrs.data());
  if (!context) {
    error = "the loopback device refused float stereo at " + std::to_string(sampleRate) + " Hz";
    alcCloseDevice(device);
    return nullptr;
  }
  auto im = std::make_unique<Impl>();
  im->device = device;
  im->context = context;
  im->loopback = true;
  im->rate = sampleRate;
  im->render = render;
  im->Setup();
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(im)));
#endif
}

OpenAlBackend::~OpenAlBackend() {
  Impl& im = *impl_;
  im.Current();
  for (auto& [id, v] : im.voices) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  if (!im.freeSources.empty()) alDeleteSources(static_cast<ALsizei>(im.freeSources.size()), im.freeSources.data());
  for (auto& [clip, b] : im.buffers) alDeleteBuffers(1, &b.id);
  for (auto& s : im.streams) alDeleteBuffers(kStreamBuffers, s->ids);
  if (im.primer) alDeleteBuffers(1, &im.primer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(im.context);
  alcCloseDevice(im.device);
}

std::string_view OpenAlBackend::name() const { return impl_->loopback ? "openal-loopback" : "openal"; }
void OpenAlBackend::Prepare(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  impl_->Current();
  if (clip->streamed() && !clip->encoded().empty() && clip->pcm16().empty()) {
    impl_->AddAhead(clip);  // got ready by a later Advance
    return;
  }
  if (clip->pcm16().empty()) return;
  impl_->BufferFor(clip);  // kept, unused, until the clip is released
}

size_t OpenAlBackend::preparedStreams() const {
  size_t n = 0;
  for (const Ahead& a : impl_->ahead) n += a.stream ? 1 : 0;
  return n;
}

size_t OpenAlBackend::memoryHeld() const {
  size_t n = 0;
  for (auto& [clip, b] : impl_->buffers) n += b.bytes;
  for (auto& s : impl_->streams)
    n += size_t(kStreamBuffers) * kStreamChunk * 2 * sizeof(int16_t) + s->pcm.capacity() * sizeof(int16_t) +
         s->decoder.memoryHeld();
  return n;
}

bool OpenAlBackend::loopback() const { return impl_->loopback; }
int OpenAlBackend::sampleRate() const { return impl_->rate; }

VoiceId OpenAlBackend::Start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop,
                             const VoiceParams& params) {
  if (!clip || clip->frames() <= 0) return 0;
  Impl& im = *impl_;
  im.Current();
  float start = std::isfinite(offset) ? std::clamp(offset, 0.f, clip->length()) : 0.f;
  int64_t startFrame = static_cast<int64_t>(double(start) * clip->sampleRate());
  if (startFrame < 0 || startFrame >= clip->frames()) startFrame = 0;
  // A clip without its samples in memory (a long track, or an effect still decoding) streams.
  const bool streams = !clip->encoded().empty() && clip->pcm16().empty();
  Stream* stream = streams ? im.TakeStreamFor(clip, startFrame) : nullptr;
  ALuint buffer = streams ? 0 : im.BufferFor(clip);
  ALuint source = buffer || stream ? im.TakeSource() : 0;
  if (!source) {
    if (stream) {
      stream->Recycle();
      im.freeStreams.push_back(stream);
    }
    if (!im.warnedNoVoice) Log::Warning("Sound: no OpenAL voice left; further sounds may be dropped");
    im.warnedNoVoice = true;
    return 0;
  }
  VoiceId id = im.next++;
  if (im.next == 0) im.next = 1;
  im.voices[id] = {source, clip.get(), clip, stream};
  im.Apply(source, params);
  if (stream) {
    // Decoding starts at the next Advance (as the loopback device renders, at its first slice):
    // a sound started in a busy frame adds nothing to it.
    ++im.streaming;
    stream->loop = loop;
    stream->paused = false;
    alSourcei(source, AL_LOOPING, AL_FALSE);  // the stream loops by decoding the start again
    if (stream->decoder.open()) {  // got ready ahead, at the clip's start
      stream->next = 0;
      stream->ended = false;
    } else {
      Impl::SeekStream(*stream, *clip, startFrame);
    }
    return id;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  if (start > 0 && start < clip->length()) alSourcef(source, AL_SEC_OFFSET, start);
  ++im.buffers[clip.get()].users;
  alSourcePlay(source);
  return id;
}

void OpenAlBackend::Stop(VoiceId id) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  impl_->Release(it);
}

void OpenAlBackend::SetPaused(VoiceId id, bool paused) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  if (paused && state == AL_PLAYING) alSourcePause(it->second.source);
  if (!paused && state == AL_PAUSED) alSourcePlay(it->second.source);
  if (Stream* s = it->second.stream) s->paused = paused;
}

void OpenAlBackend::SetLooping(VoiceId id, bool loop) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  Stream* s = it->second.stream;
  if (!s) return alSourcei(it->second.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  s->loop = loop;
  // The end was decoded already: go on from the start after what is queued.
  if (loop && s->ended && s->next >= it->second.hold->frames() && s->decoder.Seek(0)) {
    s->next = 0;
    s->ended = false;
  }
}

void OpenAlBackend::Seek(VoiceId id, float seconds) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  Voice& v = it->second;
  float length = v.hold->length();
  float t = std::isfinite(seconds) && seconds >= 0 && seconds < length ? seconds : 0.f;
  if (!v.stream) return alSourcef(v.source, AL_SEC_OFFSET, t);
  // A stream starts over from the new place with a fresh queue, paused if it was; one got ready
  // ahead and not yet started drops what it holds and starts as any other.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  if (!v.stream->started) v.stream->decoder.Close();
  v.stream->Reset();
  Impl::SeekStream(*v.stream, *v.hold, static_cast<int64_t>(double(t) * v.hold->sampleRate()));
  impl_->Fill(v, kStartBuffers);
  alSourcePlay(v.source);
  if (v.stream->paused) alSourcePause(v.source);
}

void OpenAlBackend::SetParams(VoiceId id, const VoiceParams& params) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  impl_->Apply(it->second.source, params);
}

VoiceStatus OpenAlBackend::Status(VoiceId id) const {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return {};
  impl_->Current();
  const Voice& v = it->second;
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  if (v.stream) {
    if (Impl::Done(v)) return {};
    const double t = double(impl_->StreamFrame(v)) / v.hold->sampleRate();
    return {true, state == AL_PAUSED, static_cast<float>(t)};
  }
  if (state != AL_PLAYING && state != AL_PAUSED) return {};
  float t = 0;
  alGetSourcef(it->second.source, AL_SEC_OFFSET, &t);
  return {true, state == AL_PAUSED, std::isfinite(t) ? t : 0.f};
}

int OpenAlBackend::activeVoices() const {
  impl_->Current();
  int n = 0;
  for (auto& [id, v] : impl_->voices) n += Impl::Done(v) ? 0 : 1;
  return n;
}

void OpenAlBackend::Advance(double seconds) {
  Impl& im = *impl_;
  im.Current();
  im.decoderOpened = false;
  if (im.loopback && std::isfinite(seconds) && seconds > 0) {
    im.pendingFrames += std::min(seconds, 10.0) * im.rate;
    int frames = static_cast<int>(im.pendingFrames);
    im.pendingFrames -= frames;
    const size_t cap = kMaxCapturedSeconds * static_cast<size_t>(im.rate) * 2;
    if (im.capturing && im.captured.size() + size_t(frames) * 2 <= cap) {
      size_t at = im.captured.size();
      im.captured.resize(at + size_t(frames) * 2);
      im.RenderInto(im.captured.data() + at, frames);
    } else {
      im.scratch.resize(size_t(frames) * 2);
      im.RenderInto(im.scratch.data(), frames);
    }
  } else {
    im.RefillStreams();
  }
  // A long track's first stream is got ready only in an Advance that opened no voice's decoder.
  if (im.advances < INT32_MAX) ++im.advances;
  if (!im.decoderOpened && !im.PrepareNext()) im.MakeSourceAhead();
  im.Collect();
}

std::vector<float> OpenAlBackend::Render(int frames) {
  if (!impl_->loopback || frames <= 0) return {};
  std::vector<float> out(size_t(frames) * 2);
  impl_->RenderInto(out.data(), frames);
  return out;
}

std::vector<float> OpenAlBackend::TakeCaptured() {
  std::vector<float> out;
  out.swap(impl_->captured);
  return out;
}

void OpenAlBackend::SetCapturing(bool capturing) { impl_->capturing = capturing; }

std::unique_ptr<AudioBackend> OpenSoundOutput(bool headless) {
  if (headless) return std::make_unique<NullAudioBackend>();
  std::string error;
  if (auto device = OpenAlBackend::OpenDevice(error)) return device;
  Log::Warning("Sound is off (null output): " + error);
  return std::make_unique<NullAudioBackend>();
}

}  // namespace eng
