#pragma once
// The music player: named playlists of tracks, played in order or shuffled, looping or once,
// with cross-fades between tracks over two alternating sources, fades of the whole music, loop
// points inside a track and optional beat events at the track's tempo. Independent of
// SoundManager: its sources play at the levels its own operations set, through the outputs the
// designer gave them. One live instance at a time survives scene loads.
//
// Sources. musicSource1 and musicSource2 (made on children "MusicSource1" / "MusicSource2" when
// missing) never loop by themselves. currentSource carries the current track; a cross-fade
// starts the new track on nextSource at volume 0, runs over defaultFadeDuration seconds with
// volumes v(1 - fadeCurve(t)) and fadeCurve(t), v the old source's level when it began (1 unless a
// fade or a cut cross-fade had lowered it), then stops the old source and swaps the two. One fade
// or cross-fade at a time is in charge of the levels: starting a track, stopping the music or a
// new fade ends the one running, so no fade outlives the track it was started on.
//
// Playlists. PlayPlaylist stops all music, then plays the list's tracks in order (or in a new
// shuffled order each pass, drawn from the engine's random generator), staying on each track
// loopEndTime seconds when that is above 0, else the clip's length, in scaled game time. A
// looping list starts again after its last track; a non-looping one lets the last track play
// out and ends. NextTrack and PreviousTrack step through the list (wrapping both ways) without
// touching the playlist's timer. A track without a playable clip is passed over at once; a pass
// in which no track could be played ends the playlist.
//
// Per frame: with enableDynamicMusic, while a track plays, one OnBeatHit per frame at most,
// carrying the beat's scheduled game time; it may come up to beatSyncTolerance seconds early.
// A track whose bpm is not above 0 gives no beats. With seamlessLoop, a track whose play
// position reaches loopEndTime (when above 0) jumps back to loopStartTime.
//
// Warnings: "Playlist '<name>' not found!", "Invalid playlist or playlist is empty!",
// "Track '<name>' not found!", "Invalid track or track clip is null!"; the music is then left
// as it was. Names are compared exactly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstanceSlot.h"
#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"

namespace GameAudio {

struct MusicTrack {
  std::string trackName;
  std::shared_ptr<eng::AudioClip> clip;
  float bpm = 120;           // one beat every 60 / bpm seconds
  float introLength = 0;     // above 0: playback starts at this position
  float loopStartTime = 0;   // where the loop jumps back to
  float loopEndTime = -1;    // above 0: the loop end, and the time a playlist stays on the track
  bool seamlessLoop = true;  // enables the jump at the loop end
  // The clip exists and has sound to play.
  bool HasPlayableClip() const { return clip && clip->frames() > 0; }
  static void Reflect(eng::TypeBuilder<MusicTrack>& t);
};

struct Playlist {
  std::string playlistName;
  std::vector<MusicTrack> tracks;
  bool shuffle = false;
  bool loop = true;
  static void Reflect(eng::TypeBuilder<Playlist>& t);
};

class MusicManager : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<MusicManager>& t);
  MusicManager();

  // The live instance: the stored one, else the first active one in the loaded scenes, else a
  // new object "MusicManager" with a new manager (kept across loads). Null only without engine.
  static MusicManager* Instance();

  // Raised when a track starts (also for a direct PlayTrack) and when a playlist starts, with a
  // copy of the record; and per beat with the beat's scheduled time.
  eng::Event<const MusicTrack&> OnTrackChanged;
  eng::Event<const Playlist&> OnPlaylistChanged;
  eng::Event<float> OnBeatHit;

  void PlayPlaylist(const std::string& playlistName);
  void PlayPlaylist(const Playlist& playlist);
  void StopPlaylist();
  void PlayTrack(const std::string& trackName);
  void PlayTrack(const MusicTrack& track);
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();
  // A negative or NaN duration means defaultFadeDuration. A new fade stops the running fade
  // where it stands; a cross-fade cut short by it leaves only its incoming track, which the new
  // fade takes from its level. Fading out keeps the current track.
  void FadeOutMusic(float duration = -1);
  void FadeInMusic(float duration = -1);
  void NextTrack();
  void PreviousTrack();
  // Limited to 0..1, applied to both sources; not kept: the next start or fade overwrites it.
  void SetVolume(float volume);

  bool IsPlaying() const;
  const std::optional<MusicTrack>& CurrentTrack() const { return currentTrack; }
  const std::optional<Playlist>& CurrentPlaylist() const { return currentPlaylist; }
  float CurrentTime() const;
  float CurrentTrackLength() const;

  // ---- read-only views for tests and tools
  eng::AudioSource* CurrentSource() const { return currentSource.get(); }
  eng::AudioSource* NextSource() const { return nextSource.get(); }
  bool IsTransitioning() const { return isTransitioning; }
  bool IsPlaylistRunning() const;
  int CurrentTrackIndex() const { return currentTrackIndex; }
  const std::vector<int>& ShuffledIndices() const { return shuffledIndices; }
  double NextBeatTime() const { return nextBeatTime; }
  float BeatInterval() const { return beatInterval; }
  std::vector<Playlist>& Playlists() { return playlists; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  void InitializeAudioSources();
  void CheckBeat();
  void CheckLoopPoint();
  void ShufflePlaylist();
  const MusicTrack* FindTrack(const std::string& trackName) const;
  // The track at a position of the playlist's order (through the shuffled order when it
  // shuffles), or null.
  const MusicTrack* TrackAt(int position) const;
  // Ends the running fade or cross-fade where it stands.
  void StopFade();
  // Ends it for good: a cross-fade cut short leaves its incoming track as the one voice heard.
  void SettleFade();
  eng::Routine PlaylistRoutine();
  eng::Routine CrossfadeToTrack(MusicTrack newTrack);
  eng::Routine FadeOutRoutine(float duration);
  eng::Routine FadeInRoutine(float duration);
  void PlayTrackByName(const std::string& name) { PlayTrack(name); }
  void PlayPlaylistByName(const std::string& name) { PlayPlaylist(name); }
  void FadeOutMethod(float duration) { FadeOutMusic(duration); }
  void FadeInMethod(float duration) { FadeInMusic(duration); }

  inline static InstanceSlot<MusicManager> instance{
      {.search = true, .create = true, .keepAcrossLoads = true, .objectName = "MusicManager"}};

  // Audio Sources
  eng::Ref<eng::AudioSource> musicSource1;
  eng::Ref<eng::AudioSource> musicSource2;
  // Playlists
  std::vector<Playlist> playlists;
  // Transition Settings
  float defaultFadeDuration = 2;
  bool crossfadeOnTransition = true;
  eng::Curve fadeCurve = eng::Curve::EaseInOut(0, 0, 1, 1);
  // Dynamic Music Settings
  bool enableDynamicMusic = false;
  float beatSyncTolerance = 0.1f;

  std::optional<Playlist> currentPlaylist;
  std::optional<MusicTrack> currentTrack;
  int currentTrackIndex = 0;
  eng::Ref<eng::AudioSource> currentSource;
  eng::Ref<eng::AudioSource> nextSource;
  bool isTransitioning = false;
  eng::RoutineHandle fadeRoutine;
  eng::RoutineHandle playlistRoutine;
  std::vector<int> shuffledIndices;
  double nextBeatTime = 0;  // game time of the next beat
  float beatInterval = 0;   // 0: no beats
  uint64_t playlistSerial_ = 0;  // grows with every stop or start of a playlist
};

}  // namespace GameAudio
