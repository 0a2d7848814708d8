/*
 * Plays music tracks over two audio sources that swap roles, so that one track can fade out while
 * the next fades in. PlayTrack is the centre: playlists, name lookups and the next/previous steps
 * end there, and it either cross-fades or starts the track directly on the current source. Three
 * coroutine kinds change state over time: the playlist routine, the cross-fade and the plain
 * fades. The last two share fadeRoutine, which is stopped before a new one starts. Because event
 * subscribers may call back into the manager, records are copied before an event is raised, and
 * playlistSerial_ tells a playlist whether it is still the current one.
 */
#include "AudioSystem/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math_traits.h"
#include "engine/math/random.h"

namespace GameAudio {

void MusicTrack::Reflect(eng::TypeBuilder<MusicTrack>& t) {
  t.Field("trackName", &MusicTrack::trackName);
  t.Field("clip", &MusicTrack::clip);
  t.Field("bpm", &MusicTrack::bpm);
  t.Field("introLength", &MusicTrack::introLength);
  t.Field("loopStartTime", &MusicTrack::loopStartTime);
  t.Field("loopEndTime", &MusicTrack::loopEndTime);
  t.Field("seamlessLoop", &MusicTrack::seamlessLoop);
}

void Playlist::Reflect(eng::TypeBuilder<Playlist>& t) {
  t.Field("playlistName", &Playlist::playlistName);
  t.Field("tracks", &Playlist::tracks);
  t.Field("shuffle", &Playlist::shuffle);
  t.Field("loop", &Playlist::loop);
}

void MusicManager::Reflect(eng::TypeBuilder<MusicManager>& t) {
  t.Menu("Audio/Music Manager");
  t.Field("musicSource1", &MusicManager::musicSource1);
  t.Field("musicSource2", &MusicManager::musicSource2);
  t.Field("playlists", &MusicManager::playlists);
  t.Field("defaultFadeDuration", &MusicManager::defaultFadeDuration);
  t.Field("crossfadeOnTransition", &MusicManager::crossfadeOnTransition);
  t.Field("fadeCurve", &MusicManager::fadeCurve);
  t.Field("enableDynamicMusic", &MusicManager::enableDynamicMusic);
  t.Field("beatSyncTolerance", &MusicManager::beatSyncTolerance);
  t.State("currentTrackIndex", &MusicManager::currentTrackIndex);
  t.State("currentSource", &MusicManager::currentSource);
  t.State("nextSource", &MusicManager::nextSource);
  t.State("isTransitioning", &MusicManager::isTransitioning);
  t.State("shuffledIndices", &MusicManager::shuffledIndices);
  t.State("beatInterval", &MusicManager::beatInterval);
  // The playlist and the track are optional, so the getters expose their names and give an empty
  // string while there is none.
  t.Getter("currentPlaylist", [](const MusicManager& m) {
    return m.currentPlaylist ? m.currentPlaylist->playlistName : std::string();
  });
  t.Getter("currentTrack", [](const MusicManager& m) {
    return m.currentTrack ? m.currentTrack->trackName : std::string();
  });
  t.Getter("IsPlaying", [](const MusicManager& m) { return m.IsPlaying(); });
  t.Getter("CurrentTime", [](const MusicManager& m) { return m.CurrentTime(); });
  // PlayPlaylist and PlayTrack are overloaded; the ByName wrappers give the builder one
  // unambiguous member to point at.
  t.Method("PlayPlaylist", &MusicManager::PlayPlaylistByName);
  t.Method("StopPlaylist", &MusicManager::StopPlaylist);
  t.Method("PlayTrack", &MusicManager::PlayTrackByName);
  t.Method("PauseMusic", &MusicManager::PauseMusic);
  t.Method("ResumeMusic", &MusicManager::ResumeMusic);
  t.Method("StopMusic", &MusicManager::StopMusic);
  t.Method("FadeOutMusic", &MusicManager::FadeOutMethod);
  t.Method("FadeInMusic", &MusicManager::FadeInMethod);
  t.Method("NextTrack", &MusicManager::NextTrack);
  t.Method("PreviousTrack", &MusicManager::PreviousTrack);
  t.Method("SetVolume", &MusicManager::SetVolume);
}

MusicManager::MusicManager() = default;

// ---------------------------------------------------------------- instance and set-up

MusicManager* MusicManager::Instance() { return instance.Instance(); }

// An instance that Adopt turns down returns before it creates any source, so it stays without a
// current source and the null checks elsewhere make its calls harmless no-ops.
void MusicManager::OnCreate() {
  if (!instance.Adopt(*this)) return;
  InitializeAudioSources();
}

// Sources assigned by the designer are kept and a child is made just for an empty slot. Looping is
// switched off on both because repeats are handled here: CheckLoopPoint jumps inside a track and
// PlaylistRoutine moves between tracks.
void MusicManager::InitializeAudioSources() {
  auto make = [this](const char* name) {
    eng::Object& child = engine().CreateObject(name, &transform());
    return eng::Ref<eng::AudioSource>(child.AddComponent<eng::AudioSource>());
  };
  if (!musicSource1) musicSource1 = make("MusicSource1");
  if (!musicSource2) musicSource2 = make("MusicSource2");
  for (eng::AudioSource* s : {musicSource1.get(), musicSource2.get()}) {
    if (!s) continue;
    s->SetLoop(false);
    s->SetPlayOnCreate(false);
  }
  currentSource = musicSource1;
  nextSource = musicSource2;
}

// ---------------------------------------------------------------- per frame

void MusicManager::OnFrame() {
  eng::AudioSource* src = currentSource.get();
  const bool playing = src && src->isPlaying();
  if (enableDynamicMusic && currentTrack && playing) CheckBeat();
  // currentTrack is tested again because a beat subscriber may have called StopMusic, which
  // empties it; CheckLoopPoint dereferences it without a check of its own.
  if (currentTrack && currentTrack->seamlessLoop && playing) CheckLoopPoint();
}

void MusicManager::CheckBeat() {
  if (!(beatInterval > 0)) return;
  // With a beat due at 10.0 and a tolerance of 0.1, the event fires on the first frame at or after
  // 9.9 and carries 10.0.
  if (engine().time().time >= nextBeatTime - beatSyncTolerance) {
    const float beat = static_cast<float>(nextBeatTime);
    // The schedule advances from the planned time, not from the current one, so late frames add no
    // drift. After a long frame the overdue beats follow one per frame. It moves before the event
    // is raised, because a subscriber that starts a track sets a new schedule that must not be
    // shifted afterwards.
    nextBeatTime += beatInterval;
    OnBeatHit.Invoke(beat);
  }
}

void MusicManager::CheckLoopPoint() {
  eng::AudioSource* src = currentSource.get();
  if (!src || !(currentTrack->loopEndTime > 0)) return;
  // With a loop from 8 to 72 seconds, a position of 72.01 is set to 8. A loopEndTime of 0 or below
  // leaves the track without a jump.
  if (src->time() >= currentTrack->loopEndTime) src->SetTime(currentTrack->loopStartTime);
}

// ---------------------------------------------------------------- playlists

void MusicManager::PlayPlaylist(const std::string& playlistName) {
  for (const Playlist& p : playlists)
    if (p.playlistName == playlistName) {
      Playlist copy = p;  // the list may change while it plays
      PlayPlaylist(copy);
      return;
    }
  eng::Log::Warning("Playlist '" + playlistName + "' not found!");
}

// An empty playlist is refused before anything is stopped, so the running music goes on.
// StopPlaylist has to come before the assignment, since it clears currentPlaylist and the index.
void MusicManager::PlayPlaylist(const Playlist& playlist) {
  if (playlist.tracks.empty()) {
    eng::Log::Warning("Invalid playlist or playlist is empty!");
    return;
  }
  Playlist copy = playlist;  // the argument may be our own current playlist
  StopPlaylist();
  currentPlaylist = std::move(copy);
  currentTrackIndex = 0;
  if (currentPlaylist->shuffle) ShufflePlaylist();
  // The serial is read after StopPlaylist has raised it, so a different value after the event
  // means that a subscriber called StopPlaylist or PlayPlaylist. Starting the routine then would
  // run a second playlist beside the subscriber's choice.
  const uint64_t serial = playlistSerial_;
  const Playlist raised = *currentPlaylist;
  OnPlaylistChanged.Invoke(raised);
  if (serial != playlistSerial_) return;  // a subscriber stopped or replaced the playlist
  playlistRoutine = StartRoutine(PlaylistRoutine());
}

void MusicManager::StopPlaylist() {
  // Raising the serial first also covers a call from inside the playlist routine, through an
  // OnTrackChanged subscriber: the routine compares the serial as soon as PlayTrack returns and
  // leaves.
  ++playlistSerial_;
  if (playlistRoutine) StopRoutine(playlistRoutine);
  playlistRoutine = {};
  StopMusic();
  currentPlaylist.reset();
  currentTrackIndex = 0;
}

bool MusicManager::IsPlaylistRunning() const { return playlistRoutine && engine().IsRoutineRunning(playlistRoutine); }

void MusicManager::ShufflePlaylist() {
  shuffledIndices.clear();
  if (!currentPlaylist) return;
  const int count = static_cast<int>(currentPlaylist->tracks.size());
  for (int i = 0; i < count; ++i) shuffledIndices.push_back(i);
  eng::Random& random = engine().random();
  // A Fisher-Yates shuffle: from the end, each place swaps with a random place at or before it.
  // For three tracks, 0 1 2 with j = 0 at i = 2 becomes 2 1 0, and j = 1 at i = 1 leaves it so.
  for (int i = count - 1; i > 0; --i) {
    const int j = random.Range(0, i + 1);
    std::swap(shuffledIndices[static_cast<size_t>(i)], shuffledIndices[static_cast<size_t>(j)]);
  }
}

const MusicTrack* MusicManager::TrackAt(int position) const {
  if (!currentPlaylist) return nullptr;
  const auto& tracks = currentPlaylist->tracks;
  int index = position;
  // With shuffledIndices 2, 0, 1, position 0 gives track 2. A position beyond the shuffled order
  // is used as a plain track index, and the range check below still applies. The returned pointer
  // refers into currentPlaylist and lasts no longer than that list.
  if (currentPlaylist->shuffle && position >= 0 && static_cast<size_t>(position) < shuffledIndices.size())
    index = shuffledIndices[static_cast<size_t>(position)];
  if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return nullptr;
  return &tracks[static_cast<size_t>(index)];
}

// Runs while its playlist is the current one; a stop or a new playlist changes the serial, and
// the routine ends at its next step.
eng::Routine MusicManager::PlaylistRoutine() {
  const uint64_t serial = playlistSerial_;
  int unplayable = 0;  // tracks in a row that could not be played
  while (serial == playlistSerial_ && currentPlaylist) {
    const int count = static_cast<int>(currentPlaylist->tracks.size());
    const MusicTrack* at = TrackAt(currentTrackIndex);
    if (!at) break;
    const MusicTrack track = *at;  // a copy: subscribers may replace the playlist
    PlayTrack(track);
    if (serial != playlistSerial_) break;
    if (track.HasPlayableClip()) {
      unplayable = 0;
      // A track with loopEndTime 90 in a 200 second clip holds the playlist for 90 seconds;
      // without a loop end it would be 200.
      const float stay = track.loopEndTime > 0 ? track.loopEndTime : track.clip->length();
      co_await eng::Wait::Seconds(stay);
      if (serial != playlistSerial_ || !currentPlaylist) break;
    } else if (++unplayable >= count) {
      break;  // a whole pass without sound: stop instead of spinning
    }
    // The index is read after the wait, so a NextTrack or PreviousTrack made meanwhile counts: a
    // wait begun on track 1, then one NextTrack, continues with track 3.
    ++currentTrackIndex;
    if (currentTrackIndex >= static_cast<int>(currentPlaylist->tracks.size())) {
      if (!currentPlaylist->loop) break;
      currentTrackIndex = 0;
      // Each new pass of a shuffled list draws a fresh order, so the last track of one pass may
      // also open the next.
      if (currentPlaylist->shuffle) ShufflePlaylist();
    }
  }
  // The handle is cleared only while the serial still matches; otherwise it may already belong to
  // the routine of a newer playlist.
  if (serial == playlistSerial_) playlistRoutine = {};
}

// ---------------------------------------------------------------- tracks

const MusicTrack* MusicManager::FindTrack(const std::string& trackName) const {
  for (const Playlist& p : playlists)
    for (const MusicTrack& t : p.tracks)
      if (t.trackName == trackName) return &t;
  return nullptr;
}

void MusicManager::PlayTrack(const std::string& trackName) {
  if (const MusicTrack* t = FindTrack(trackName)) {
    const MusicTrack copy = *t;
    PlayTrack(copy);
    return;
  }
  eng::Log::Warning("Track '" + trackName + "' not found!");
}

// The track is checked before any state changes, so a refused one leaves the music and
// currentTrack alone. A cross-fade needs a source that is playing; from silence the track starts
// at full volume at once.
void MusicManager::PlayTrack(const MusicTrack& trackArg) {
  if (!trackArg.HasPlayableClip()) {
    eng::Log::Warning("Invalid track or track clip is null!");
    return;
  }
  const MusicTrack track = trackArg;  // the argument may be our own current track
  currentTrack = track;
  eng::AudioSource* src = currentSource.get();
  if (crossfadeOnTransition && src && src->isPlaying()) {
    // A cross-fade cut short stands where it is: the new one fades the current source out from
    // its level and takes the next source over for the new track.
    StopFade();
    fadeRoutine = StartRoutine(CrossfadeToTrack(track));
  } else {
    // SettleFade may swap the sources, which is why currentSource is fetched again below instead
    // of using src.
    SettleFade();
    if (eng::AudioSource* cur = currentSource.get()) {
      cur->SetClip(track.clip);
      cur->SetVolume(1);
      cur->Play();
      if (track.introLength > 0) cur->SetTime(track.introLength);
    }
  }
  if (enableDynamicMusic) {
    // No tempo, no beats: 60 / bpm is only taken for a positive, finite tempo.
    beatInterval = std::isfinite(track.bpm) && track.bpm > 0 ? 60.f / track.bpm : 0.f;
    // The first beat falls one interval after the start: at 120 bpm and game time 30 the interval
    // is 0.5 and the beat is due at 30.5.
    nextBeatTime = engine().time().time + beatInterval;
  }
  // Raised last, so that subscribers already see the new track and beat schedule and may safely
  // start another track from here.
  OnTrackChanged.Invoke(track);
}

// The track is taken by value because the coroutine outlives the caller's local copy. Until the
// swap at the end, currentSource is still the outgoing source.
eng::Routine MusicManager::CrossfadeToTrack(MusicTrack newTrack) {
  isTransitioning = true;
  if (eng::AudioSource* next = nextSource.get()) {
    next->SetClip(newTrack.clip);
    next->SetVolume(0);
    next->Play();
    if (newTrack.introLength > 0) next->SetTime(newTrack.introLength);
  }
  // The outgoing track falls from the level it has now (below 1 after a fade or a cut cross-fade).
  const eng::AudioSource* outgoing = currentSource.get();
  const float from = outgoing ? outgoing->volume() : 1.f;
  float elapsed = 0;
  // With from 0.8 and a curve value of 0.25, the outgoing source stands at 0.6 and the incoming
  // one at 0.25. A duration of 0 skips the loop, and with it the division, and goes straight to
  // the final levels. The sources are looked up at each step because they may vanish between
  // frames.
  while (elapsed < defaultFadeDuration) {
    elapsed += engine().time().deltaTime;
    const float a = fadeCurve.Evaluate(elapsed / defaultFadeDuration);
    if (eng::AudioSource* cur = currentSource.get()) cur->SetVolume(from * (1 - a));
    if (eng::AudioSource* next = nextSource.get()) next->SetVolume(a);
    co_await eng::Wait::NextFrame();
  }
  if (eng::AudioSource* cur = currentSource.get()) {
    cur->Stop();
    cur->SetVolume(0);
  }
  if (eng::AudioSource* next = nextSource.get()) next->SetVolume(1);
  std::swap(currentSource, nextSource);
  isTransitioning = false;
}

// ---------------------------------------------------------------- whole music

void MusicManager::PauseMusic() {
  if (eng::AudioSource* s = currentSource.get()) s->Pause();
}

void MusicManager::ResumeMusic() {
  if (eng::AudioSource* s = currentSource.get()) s->UnPause();
}

void MusicManager::StopFade() {
  if (fadeRoutine) StopRoutine(fadeRoutine);
  fadeRoutine = {};
}

// Used before work that needs a single current source. If a cross-fade from source 1 to source 2
// is cut at level 0.4, source 1 stops and source 2 becomes current, still at 0.4.
void MusicManager::SettleFade() {
  StopFade();
  if (!isTransitioning) return;
  // The incoming track is the current one: it keeps its source and level, the outgoing one stops.
  if (eng::AudioSource* out = currentSource.get()) {
    out->Stop();
    out->SetVolume(0);
  }
  std::swap(currentSource, nextSource);
  isTransitioning = false;
}

// StopFade is enough here, since both sources stop and no incoming track has to be kept. The
// playlist and its routine are not touched; StopPlaylist ends those before it calls this.
void MusicManager::StopMusic() {
  StopFade();
  if (eng::AudioSource* s = musicSource1.get()) s->Stop();
  if (eng::AudioSource* s = musicSource2.get()) s->Stop();
  // Sources swapped in by cross-fades are the same two; these cover sources replaced at run time.
  if (eng::AudioSource* s = currentSource.get()) s->Stop();
  if (eng::AudioSource* s = nextSource.get()) s->Stop();
  currentTrack.reset();
  isTransitioning = false;
}

void MusicManager::FadeOutMusic(float duration) {
  if (!(duration >= 0)) duration = defaultFadeDuration;  // negative or NaN
  SettleFade();
  fadeRoutine = StartRoutine(FadeOutRoutine(duration));
}

void MusicManager::FadeInMusic(float duration) {
  if (!(duration >= 0)) duration = defaultFadeDuration;  // negative or NaN
  SettleFade();
  fadeRoutine = StartRoutine(FadeInRoutine(duration));
}

eng::Routine MusicManager::FadeOutRoutine(float duration) {
  eng::AudioSource* first = currentSource.get();
  const float start = first ? first->volume() : 0.f;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    // The clamp keeps a curve that overshoots from driving the level below 0 or above start. A
    // start of 0.6 at curve value 0.5 gives 0.3.
    const float a = std::clamp(fadeCurve.Evaluate(elapsed / duration), 0.f, 1.f);
    if (eng::AudioSource* s = currentSource.get()) s->SetVolume(start - start * a);
    co_await eng::Wait::NextFrame();
  }
  if (eng::AudioSource* s = currentSource.get()) {
    s->SetVolume(0);
    s->Stop();
  }
}

eng::Routine MusicManager::FadeInRoutine(float duration) {
  if (eng::AudioSource* s = currentSource.get()) {
    s->SetVolume(0);
    // Restarts a source that an earlier fade-out stopped, whose clip is still set; a source that
    // is playing keeps its position.
    if (!s->isPlaying() && s->clip()) s->Play();
  }
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    if (eng::AudioSource* s = currentSource.get()) s->SetVolume(fadeCurve.Evaluate(elapsed / duration));
    co_await eng::Wait::NextFrame();
  }
  // Sets the exact end level whatever the curve's last value was, and is the whole fade when the
  // duration is 0.
  if (eng::AudioSource* s = currentSource.get()) s->SetVolume(1);
}

// Wraps even when the playlist does not loop, and keeps the shuffled order: with three tracks,
// index 2 goes to 0. The index moves even if PlayTrack then refuses the track.
void MusicManager::NextTrack() {
  if (!currentPlaylist || currentPlaylist->tracks.empty()) return;
  const int count = static_cast<int>(currentPlaylist->tracks.size());
  currentTrackIndex = currentTrackIndex + 1 >= count ? 0 : currentTrackIndex + 1;
  if (const MusicTrack* t = TrackAt(currentTrackIndex)) PlayTrack(*t);
}

void MusicManager::PreviousTrack() {
  if (!currentPlaylist || currentPlaylist->tracks.empty()) return;
  const int count = static_cast<int>(currentPlaylist->tracks.size());
  currentTrackIndex = currentTrackIndex - 1 < 0 ? count - 1 : std::min(currentTrackIndex - 1, count - 1);
  if (const MusicTrack* t = TrackAt(currentTrackIndex)) PlayTrack(*t);
}

void MusicManager::SetVolume(float volume) {
  // NaN is handled first because std::clamp would pass it through.
  const float v = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
  if (eng::AudioSource* s = currentSource.get()) s->SetVolume(v);
  if (eng::AudioSource* s = nextSource.get()) s->SetVolume(v);
}

// ---------------------------------------------------------------- queries

bool MusicManager::IsPlaying() const {
  eng::AudioSource* s = currentSource.get();
  return s && s->isPlaying();
}

float MusicManager::CurrentTime() const {
  eng::AudioSource* s = currentSource.get();
  return s ? s->time() : 0.f;
}

// Gives the length of the whole clip, not loopEndTime, and 0 without a track or clip.
float MusicManager::CurrentTrackLength() const {
  return currentTrack && currentTrack->clip ? currentTrack->clip->length() : 0.f;
}

}  // namespace GameAudio
