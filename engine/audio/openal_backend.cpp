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
#include <cstdio>
#include <unordered_map>

#include "engine/audio/clip.h"
#include "engine/core/log.h"

namespace eng {

namespace {

constexpr float kMaxGain = 16;  // +24 dB: the loudest any voice may be driven
constexpr size_t kMaxCapturedSeconds = 600;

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
};

struct Voice {
  ALuint source = 0;
  const AudioClip* clip = nullptr;
  std::shared_ptr<const AudioClip> hold;  // keeps the samples alive while OpenAL reads them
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
    buffers[clip.get()] = {clip, id, 0};
    return id;
  }

  ALuint TakeSource() {
    if (!freeSources.empty()) {
      ALuint s = freeSources.back();
      freeSources.pop_back();
      return s;
    }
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
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources.push_back(v.source);
    if (auto b = buffers.find(v.clip); b != buffers.end()) --b->second.users;
    voices.erase(it);
  }

  static bool Finished(ALuint s) {
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING && state != AL_PAUSED;
  }

  void Collect() {
    for (auto it = voices.begin(); it != voices.end();) {
      if (Finished(it->second.source)) {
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

  void RenderInto(float* out, int frames) {
    if (render && frames > 0) render(device, out, frames);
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
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(im.context);
  alcCloseDevice(im.device);
}

std::string_view OpenAlBackend::name() const { return impl_->loopback ? "openal-loopback" : "openal"; }
bool OpenAlBackend::loopback() const { return impl_->loopback; }
int OpenAlBackend::sampleRate() const { return impl_->rate; }

VoiceId OpenAlBackend::Start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop,
                             const VoiceParams& params) {
  if (!clip || clip->frames() <= 0) return 0;
  Impl& im = *impl_;
  im.Current();
  ALuint buffer = im.BufferFor(clip);
  ALuint source = buffer ? im.TakeSource() : 0;
  if (!source) {
    if (!im.warnedNoVoice) Log::Warning("Sound: no OpenAL voice left; further sounds may be dropped");
    im.warnedNoVoice = true;
    return 0;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  im.Apply(source, params);
  float start = std::isfinite(offset) ? std::clamp(offset, 0.f, clip->length()) : 0.f;
  if (start > 0 && start < clip->length()) alSourcef(source, AL_SEC_OFFSET, start);
  alSourcePlay(source);
  VoiceId id = im.next++;
  if (im.next == 0) im.next = 1;
  im.voices[id] = {source, clip.get(), clip};
  ++im.buffers[clip.get()].users;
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
}

void OpenAlBackend::SetLooping(VoiceId id, bool loop) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  alSourcei(it->second.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlBackend::Seek(VoiceId id, float seconds) {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->Current();
  float length = it->second.hold->length();
  float t = std::isfinite(seconds) && seconds >= 0 && seconds < length ? seconds : 0.f;
  alSourcef(it->second.source, AL_SEC_OFFSET, t);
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
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && state != AL_PAUSED) return {};
  float t = 0;
  alGetSourcef(it->second.source, AL_SEC_OFFSET, &t);
  return {true, state == AL_PAUSED, std::isfinite(t) ? t : 0.f};
}

int OpenAlBackend::activeVoices() const {
  impl_->Current();
  int n = 0;
  for (auto& [id, v] : impl_->voices) n += Impl::Finished(v.source) ? 0 : 1;
  return n;
}

void OpenAlBackend::Advance(double seconds) {
  Impl& im = *impl_;
  im.Current();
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
  }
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
