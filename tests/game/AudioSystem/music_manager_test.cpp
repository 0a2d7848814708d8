// The music player: cross-fades, playlists and their timing, loop points, beats, fades, warnings
// and the single instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/math/curve.h"
#include "music_helpers.h"

using namespace eng;
using GameAudio::MusicManager;
using GameAudio::MusicTrack;
using GameAudio::Playlist;
using music_test::List;
using music_test::Track;

namespace {

// The tests load a MusicManager from JSON playlists of short tones, drive it through its public
// calls and step game time with Run. Record notes each track start with its game time in `starts`,
// and the playlist tests compare that list with the expected order and spacing. Record has to come
// before the playlist starts, because the first track is announced from inside PlayPlaylist,
// before a frame has run.
class MusicManagerTest : public music_test::MusicTest {
 protected:
  // `extra` holds further JSON members for the list Main only; Other keeps its defaults.
  std::string ThreeTracks(const std::string& extra = "") {
    return "\"playlists\": [" + List("Main", {Track("A", "m/a.wav"), Track("B", "m/b.wav"), Track("C", "m/c.wav")}, extra) +
           ", " + List("Other", {Track("X", "m/c.wav")}) + "]";
  }
  // Records every track start with the game time it happened at.
  void Record(MusicManager* mm) {
    mm->OnTrackChanged.Subscribe([this](const MusicTrack& t) { starts.emplace_back(t.trackName, Now()); });
  }
  std::vector<std::string> StartedNames() const {
    std::vector<std::string> out;
    for (auto& s : starts) out.push_back(s.first);
    return out;
  }
  std::vector<std::pair<std::string, double>> starts;
};

// With nothing playing, A starts at once at full level; only the change to B fades.
TEST_F(MusicManagerTest, CrossfadeFollowsTheCurveAndSwapsTheSources) {
  auto* mm = Load(ThreeTracks());
  ASSERT_TRUE(mm);
  mm->PlayTrack("A");
  // Both pointers are taken before the fade, since CurrentSource and NextSource trade places when
  // it ends.
  AudioSource* first = mm->CurrentSource();
  AudioSource* second = mm->NextSource();
  ASSERT_TRUE(first && second && first != second);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FLOAT_EQ(first->volume(), 1);
  Run(0.5f);

  mm->PlayTrack("B");
  EXPECT_TRUE(mm->IsTransitioning());
  // The current track is B from the moment of the call, but CurrentSource still returns the source
  // playing A until the fade is over.
  EXPECT_EQ(mm->CurrentTrack()->trackName, "B");
  EXPECT_EQ(second->clip()->name(), "m/b.wav");
  EXPECT_TRUE(second->isPlaying());
  const double start = Now();
  const Curve curve = Curve::EaseInOut(0, 0, 1, 1);
  int frames = 0;
  // The cap of 200 frames keeps a fade that never ends from hanging the test.
  while (mm->IsTransitioning() && frames < 200) {
    // Both sources sum to full level, the new one rising along the default curve.
    EXPECT_NEAR(first->volume() + second->volume(), 1.f, 1e-5f);
    // The curve is read one frame ahead, as the fade has already taken a step when control returns
    // here. Dividing by 2 turns seconds into the fade's 0 to 1 range.
    EXPECT_NEAR(second->volume(), curve.Evaluate(static_cast<float>(Now() - start + 1.0 / 60) / 2), 0.03f);
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 120, 2);  // two seconds
  EXPECT_EQ(mm->CurrentSource(), second);
  EXPECT_EQ(mm->NextSource(), first);
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FLOAT_EQ(first->volume(), 0);
  EXPECT_FLOAT_EQ(second->volume(), 1);
  EXPECT_TRUE(mm->IsPlaying());
}

// B is halfway through its 2 s fade when C is asked for, so both sources are busy and one of them
// has to give way.
TEST_F(MusicManagerTest, ATrackDuringACrossfadeStartsANewFadeOnTheNextSource) {
  auto* mm = Load(ThreeTracks());
  mm->PlayTrack("A");
  AudioSource* first = mm->CurrentSource();
  AudioSource* second = mm->NextSource();
  Run(0.1f);
  mm->PlayTrack("B");
  Run(1);
  ASSERT_TRUE(mm->IsTransitioning());
  const float bLevel = second->volume();
  EXPECT_GT(bLevel, 0.3f);

  mm->PlayTrack("C");
  // The first fade stopped where it stood; the current source still plays A, so C fades in on
  // the next source in place of B.
  EXPECT_TRUE(mm->IsTransitioning());
  EXPECT_EQ(mm->CurrentSource(), first);
  EXPECT_EQ(first->clip()->name(), "m/a.wav");
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(second->clip()->name(), "m/c.wav");
  // C does not take over the level B had reached; its fade starts lower.
  EXPECT_LT(second->volume(), bLevel);
  // A little over 2 s, since C gets a whole fade and not just what was left of B's.
  Run(2.1f);
  EXPECT_FALSE(mm->IsTransitioning());
  EXPECT_EQ(mm->CurrentSource(), second);
  EXPECT_EQ(mm->CurrentSource()->clip()->name(), "m/c.wav");
  EXPECT_FLOAT_EQ(mm->CurrentSource()->volume(), 1);
  EXPECT_FALSE(first->isPlaying());
}

// Cross-fading is on here, yet a change of playlist is a hard cut: the running fade is dropped and
// X is at full level before the next frame.
TEST_F(MusicManagerTest, ANewPlaylistStopsBothSourcesAndStartsAtFullVolume) {
  auto* mm = Load(ThreeTracks());
  std::vector<std::string> lists;
  mm->OnPlaylistChanged.Subscribe([&](const Playlist& p) { lists.push_back(p.playlistName); });
  mm->PlayPlaylist("Main");
  Run(0.5f);
  mm->PlayTrack("B");  // a cross-fade is running when the new list starts
  Run(0.5f);
  ASSERT_TRUE(mm->IsTransitioning());

  mm->PlayPlaylist("Other");
  EXPECT_EQ(lists, (std::vector<std::string>{"Main", "Other"}));
  EXPECT_FALSE(mm->IsTransitioning());
  EXPECT_EQ(mm->CurrentPlaylist()->playlistName, "Other");
  EXPECT_EQ(mm->CurrentTrack()->trackName, "X");
  EXPECT_TRUE(mm->CurrentSource()->isPlaying());
  EXPECT_EQ(mm->CurrentSource()->clip()->name(), "m/c.wav");
  EXPECT_FLOAT_EQ(mm->CurrentSource()->volume(), 1);
  EXPECT_FALSE(mm->NextSource()->isPlaying());
}

TEST_F(MusicManagerTest, APlaylistStaysOnEachTrackForItsLengthAndEndsAfterTheLastWithoutLoop) {
  auto* mm = Load("\"crossfadeOnTransition\": false, " + ThreeTracks("\"loop\": false"));
  Record(mm);
  const double t0 = Now();
  mm->PlayPlaylist("Main");
  // Three tracks of 4 s take 12 s; the extra second lets the last one play out.
  Run(13);
  ASSERT_EQ(StartedNames(), (std::vector<std::string>{"A", "B", "C"}));
  // The starts are due at 0, 4 and 8 s. The 0.05 s of slack is three frames, because a wait can
  // end only on a frame.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(starts[i].second - t0, 4.0 * double(i), 0.05) << i;
  EXPECT_FALSE(mm->IsPlaylistRunning());
  EXPECT_FALSE(mm->IsPlaying());  // the last track played out; the sources do not loop
  EXPECT_EQ(mm->CurrentTrack()->trackName, "C");

  // The end of the list does not stop stepping through it: the first track follows the last.
  mm->NextTrack();
  EXPECT_EQ(mm->CurrentTrack()->trackName, "A");
  mm->PreviousTrack();
  EXPECT_EQ(mm->CurrentTrack()->trackName, "C");
}

// The playlist's wait and the manual steps share the position in the list but not the timing: a
// step moves the position and leaves the wait running.
TEST_F(MusicManagerTest, NextAndPreviousWrapWithoutTouchingThePlaylistTimer) {
  auto* mm = Load("\"crossfadeOnTransition\": false, " + ThreeTracks("\"loop\": false"));
  mm->NextTrack();  // no playlist: nothing
  EXPECT_FALSE(mm->CurrentTrack());
  Record(mm);
  const double t0 = Now();
  mm->PlayPlaylist("Main");
  mm->PreviousTrack();  // from the first track back to the last
  EXPECT_EQ(mm->CurrentTrack()->trackName, "C");
  mm->NextTrack();
  EXPECT_EQ(mm->CurrentTrack()->trackName, "A");
  mm->NextTrack();
  EXPECT_EQ(mm->CurrentTrack()->trackName, "B");
  // The playlist's own wait still ends 4 s after its start and moves on from B to C.
  Run(4.1f);
  // The first four starts all happen before a frame runs. Only the last C comes from the wait,
  // which began with the first A and goes on from wherever the steps left the list.
  ASSERT_EQ(StartedNames(), (std::vector<std::string>{"A", "C", "A", "B", "C"}));
  EXPECT_NEAR(starts.back().second - t0, 4.0, 0.05);
}

// A loop end cuts the stay short: L moves on at 30 s, though the clip has 40, and it starts at 0
// and not at the loop start. An intro moves the start to 5 s but does not shorten the stay, which
// remains the full 40 s.
TEST_F(MusicManagerTest, LoopPointsAndIntrosSetThePositionAndThePlaylistStay) {
  struct Case {
    const char* extra;
    float firstPosition;  // right after the start
    double nextTrackAt;   // when the playlist moves on
  } cases[] = {
      {"\"loopStartTime\": 10, \"loopEndTime\": 30", 0, 30},
      {"\"introLength\": 5", 5, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // Each row gets a new engine, which needs its own sound module because SetUp equipped only the
    // first one. The recorded starts are cleared for the same reason.
    MakeEngine();
    engine->AddModule(std::make_unique<eng::AudioModule>(std::make_unique<eng::NullAudioBackend>()));
    starts.clear();
    auto* mm = Load("\"crossfadeOnTransition\": false, \"playlists\": [" +
                    List("P", {Track("L", "m/long.wav", c.extra), Track("A", "m/a.wav")}) + "]");
    ASSERT_TRUE(mm);
    Record(mm);
    const double t0 = Now();
    mm->PlayPlaylist("P");
    EXPECT_NEAR(mm->CurrentTime(), c.firstPosition, 1e-3f);
    EXPECT_FLOAT_EQ(mm->CurrentTrackLength(), 40);
    // Looks half a second before the change is due, then half a second after it.
    Run(static_cast<float>(c.nextTrackAt) - 0.5f);
    EXPECT_EQ(mm->CurrentTrack()->trackName, "L");
    Run(1);
    ASSERT_EQ(StartedNames(), (std::vector<std::string>{"L", "A"}));
    EXPECT_NEAR(starts[1].second - t0, c.nextTrackAt, 0.05);
  }
}

TEST_F(MusicManagerTest, ThePositionJumpsFromTheLoopEndBackToTheLoopStart) {
  auto* mm = Load("\"playlists\": [" + List("P", {Track("L", "m/long.wav", "\"loopStartTime\": 10, \"loopEndTime\": 30"),
                                                   Track("N", "m/long.wav", "\"loopStartTime\": 10, \"loopEndTime\": 30, "
                                                                            "\"seamlessLoop\": false")}) + "]");
  mm->PlayTrack("L");
  Run(29.9f);
  EXPECT_NEAR(mm->CurrentTime(), 29.9f, 0.05f);
  // 30.2 s of play is 0.2 s past the loop end, so the position should read about 10.2.
  Run(0.3f);
  EXPECT_GE(mm->CurrentTime(), 10.f);
  EXPECT_LT(mm->CurrentTime(), 10.4f);
  EXPECT_TRUE(mm->IsPlaying());

  mm->StopMusic();
  mm->PlayTrack("N");  // without seamlessLoop the track plays through its loop end
  Run(30.2f);
  EXPECT_NEAR(mm->CurrentTime(), 30.2f, 0.05f);
}

TEST_F(MusicManagerTest, AShuffledLoopingPlaylistPlaysEveryTrackOncePerPass) {
  auto* mm = Load("\"crossfadeOnTransition\": false, " + ThreeTracks("\"shuffle\": true"));
  Record(mm);
  mm->PlayPlaylist("Main");
  // 34 s holds nine starts, at 0, 4 and so on up to 32 s; a tenth would come at 36 s.
  Run(4 * 9 - 2);
  std::vector<std::string> names = StartedNames();
  ASSERT_EQ(names.size(), 9u);
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<std::string> group(names.begin() + pass * 3, names.begin() + pass * 3 + 3);
    // The order within a pass is random, so each group of three is sorted before it is compared.
    std::sort(group.begin(), group.end());
    EXPECT_EQ(group, (std::vector<std::string>{"A", "B", "C"})) << "pass " << pass;
  }
  // The shuffled order has to remain a permutation: a repeated index would play one track twice
  // and leave another out.
  std::vector<int> order = mm->ShuffledIndices();
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(mm->IsPlaylistRunning());
}

// At 120 bpm a beat is due every 0.5 s. The event carries the scheduled time and is raised up to
// 0.1 s ahead of it. A tempo of zero or below gives no beats.
TEST_F(MusicManagerTest, BeatsComeAtTheTempoAtMostOnePerFrame) {
  struct Case {
    float bpm;
    bool beats;
  } cases[] = {{120, true}, {0, false}, {-60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpm);
    MakeEngine();
    engine->AddModule(std::make_unique<eng::AudioModule>(std::make_unique<eng::NullAudioBackend>()));
    auto* mm = Load("\"enableDynamicMusic\": true, \"playlists\": [" +
                    List("P", {Track("A", "m/long.wav", "\"bpm\": " + std::to_string(c.bpm))}) + "]");
    std::vector<std::pair<float, double>> beats;  // scheduled, raised at
    mm->OnBeatHit.Subscribe([&](float t) { beats.emplace_back(t, Now()); });
    Frames(1);
    const double t0 = Now();
    mm->PlayTrack("A");
    // Beats due at 0.5, 1, 1.5 and 2 s are raised from 0.4, 0.9, 1.4 and 1.9 s on. The fifth would
    // not be raised before 2.4 s.
    Run(2.05f);
    if (!c.beats) {
      EXPECT_TRUE(beats.empty());
      continue;
    }
    ASSERT_EQ(beats.size(), 4u);
    for (size_t i = 0; i < beats.size(); ++i) {
      EXPECT_NEAR(beats[i].first, t0 + 0.5 * double(i + 1), 1e-4) << i;
      EXPECT_GE(beats[i].second, beats[i].first - 0.1 - 1e-4) << i;
      // The event comes on the first frame inside the 0.1 s lead, so it is late by less than one
      // frame.
      EXPECT_LT(beats[i].second, beats[i].first - 0.1 + 1.0 / 60 + 1e-4) << i;
    }
    // A long frame gives one beat; the schedule then catches up one beat per frame.
    beats.clear();
    // Time goes from about 2.05 to 3.55 s, past the points where the beats for 2.5, 3 and 3.5 s
    // are raised. They come out over this frame and the next two; the one for 4 s follows in the
    // half-second run.
    Frames(1, 1.5f);
    EXPECT_EQ(beats.size(), 1u);
    Frames(1);
    EXPECT_EQ(beats.size(), 2u);
    Frames(1);
    EXPECT_EQ(beats.size(), 3u);
    Run(0.5f);
    EXPECT_EQ(beats.size(), 4u);
  }
}

// A request has to be checked before anything is stopped: a bad one may not cost the listener the
// running track or the playlist its place.
TEST_F(MusicManagerTest, InvalidRequestsWarnAndLeaveTheMusicAsItWas) {
  auto* mm = Load(ThreeTracks());
  mm->PlayPlaylist("Main");
  Run(0.2f);
  AudioSource* playing = mm->CurrentSource();
  struct Case {
    // Names are compared with case, so "main" does not find "Main". The default-built playlist has
    // no tracks, and the default-built track has no clip.
    std::function<void()> call;
    const char* warning;
  } cases[] = {
      {[&] { mm->PlayPlaylist("main"); }, "Playlist 'main' not found!"},
      {[&] { mm->PlayPlaylist(Playlist{}); }, "Invalid playlist or playlist is empty!"},
      {[&] { mm->PlayTrack("Z"); }, "Track 'Z' not found!"},
      {[&] { mm->PlayTrack(MusicTrack{}); }, "Invalid track or track clip is null!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // Cleared for each row, so the single warning counted below belongs to this call.
    log->Clear();
    c.call();
    EXPECT_EQ(log->Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log->Contains(c.warning));
    EXPECT_EQ(mm->CurrentTrack()->trackName, "A");
    EXPECT_EQ(mm->CurrentPlaylist()->playlistName, "Main");
    EXPECT_EQ(mm->CurrentSource(), playing);
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_FALSE(mm->IsTransitioning());
    EXPECT_TRUE(mm->IsPlaylistRunning());
  }
}

TEST_F(MusicManagerTest, ClipLessTracksArePassedOverAndAListWithoutSoundEnds) {
  auto* mm = Load("\"crossfadeOnTransition\": false, \"playlists\": [" +
                  List("Mixed", {"{\"trackName\": \"Gap\"}", Track("A", "m/a.wav")}, "\"loop\": false") + ", " +
                  List("Silent", {"{\"trackName\": \"S1\"}", "{\"trackName\": \"S2\"}"}) + "]");
  mm->PlayPlaylist("Mixed");
  // Gap is passed over inside PlayPlaylist itself, so A is current before a frame has run.
  EXPECT_EQ(mm->CurrentTrack()->trackName, "A");
  EXPECT_EQ(log->Count(LogLevel::Warning), 1);

  log->Clear();
  mm->PlayPlaylist("Silent");  // looping, but nothing can play: one warning per track, then it ends
  Run(1);
  // Two warnings for two tracks show that the list was tried once. A looping list that kept trying
  // would warn again and again without ever reaching a wait.
  EXPECT_EQ(log->Count(LogLevel::Warning), 2);
  EXPECT_FALSE(mm->IsPlaylistRunning());
  EXPECT_FALSE(mm->IsPlaying());
}

// Main's own routine starts B after 4 s; the handler answers by starting Other, and the start of
// X, nested inside that call, stops the playlist. The routine has to cope with being replaced
// while its own call is still running.
TEST_F(MusicManagerTest, SubscribersMayStopOrReplaceThePlaylistFromInsideIt) {
  auto* mm = Load("\"crossfadeOnTransition\": false, " + ThreeTracks());
  // Record subscribed earlier, so B is noted before this handler starts X.
  Record(mm);
  // Track starts come from inside the playlist's own routine.
  mm->OnTrackChanged.Subscribe([&](const MusicTrack& t) {
    if (t.trackName == "B") mm->PlayPlaylist("Other");
    if (t.trackName == "X") mm->StopPlaylist();
  });
  mm->PlayPlaylist("Main");
  Run(4.1f);
  EXPECT_EQ(StartedNames(), (std::vector<std::string>{"A", "B", "X"}));
  EXPECT_FALSE(mm->IsPlaylistRunning());
  EXPECT_FALSE(mm->CurrentPlaylist());
  EXPECT_FALSE(mm->IsPlaying());
  // Longer than two stays of 4 s, so a routine left over from either list would have started
  // another track by now.
  Run(10);
  EXPECT_EQ(starts.size(), 3u);
}

// A fade-out ends with the sound stopped and the level at 0 but keeps the current track, which is
// what lets FadeInMusic start it again without being told which one.
TEST_F(MusicManagerTest, FadingOutKeepsTheTrackAndFadingInPlaysItAgain) {
  auto* mm = Load(ThreeTracks());
  mm->PlayTrack("B");
  Run(0.2f);
  mm->FadeOutMusic(1);
  Run(0.5f);
  const float half = mm->CurrentSource()->volume();
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  Run(0.6f);
  EXPECT_FALSE(mm->IsPlaying());
  ASSERT_TRUE(mm->CurrentTrack());
  EXPECT_EQ(mm->CurrentTrack()->trackName, "B");
  EXPECT_FLOAT_EQ(mm->CurrentSource()->volume(), 0);

  mm->FadeInMusic(0.5f);
  EXPECT_TRUE(mm->IsPlaying());
  Run(0.6f);
  EXPECT_FLOAT_EQ(mm->CurrentSource()->volume(), 1);

  // A fade stops the running one where it stands: fading out right after a fade-in starts from
  // the partial level.
  mm->FadeOutMusic(2);
  mm->SetVolume(0.4f);
  mm->FadeInMusic(2);
  Run(0.1f);
  // 0.1 s is a twentieth of the fade. A level under 0.1 shows that the fade-in rises from silence
  // and not from the 0.4 just set.
  EXPECT_LT(mm->CurrentSource()->volume(), 0.1f);
  // Volumes above 1 are limited to 1, and the setter reaches both sources, not only the one
  // playing.
  mm->SetVolume(7);
  EXPECT_FLOAT_EQ(mm->CurrentSource()->volume(), 1);
  EXPECT_FLOAT_EQ(mm->NextSource()->volume(), 1);
}

// Fades and track changes in every order: one voice is in charge of the music at a time, so
// when the script ends exactly the expected track is heard, at full level or not at all.
struct FadeCase {
  // Also becomes part of the test's name once everything but letters and digits is dropped, so
  // rows with the same crossfade value must still differ after that.
  const char* name;
  bool crossfade;       // crossfadeOnTransition
  const char* script;   // steps: "A" / "B" / "C" plays a track; "out" / "in" fades over the
                        // default 2 s, "out3" / "in3" over 3 s; "stop" stops the music; a
                        // number runs that many seconds
  const char* heard;    // the one track heard at the end, or "" for silence
  // Can name a track while `heard` is empty: a fade-out silences B but leaves it current, whereas
  // "stop" clears the current track.
  const char* current;  // CurrentTrack at the end, or "" for none
};

// GoogleTest finds this overload by its name and prints the row's title in failure messages;
// without it the struct would appear as raw bytes.
void PrintTo(const FadeCase& c, std::ostream* os) {
  *os << c.name;
}

// TEST_P needs a fixture that carries the parameter, so this one adds it to the shared engine
// set-up and has none of the recording above.
class MusicFadeTableTest : public music_test::MusicTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(MusicFadeTableTest, OneVoiceIsInChargeOfTheVolume) {
  const FadeCase& c = GetParam();
  // One file per track, so the clip name at the end tells which track is heard. At 40 s, none runs
  // out during a script.
  for (const char* n : {"A", "B", "C"})
    WriteAsset(std::string("m/long") + n + ".wav", sound_test::ToneWav(40, 1000));
  auto* mm = Load(
      std::string("\"crossfadeOnTransition\": ") + (c.crossfade ? "true" : "false") + ", \"playlists\": [" +
      List("L", {Track("A", "m/longA.wav"), Track("B", "m/longB.wav"), Track("C", "m/longC.wav")}) + "]");
  ASSERT_TRUE(mm);
  // The two sources swap roles but stay the same two, so the pair taken here covers both
  // throughout the script.
  AudioSource* sources[2] = {mm->CurrentSource(), mm->NextSource()};
  auto voices = [&] {
    int n = 0;
    for (AudioSource* s : sources) n += s->isPlaying() ? 1 : 0;
    return n;
  };
  // Outside a cross-fade only the current source may sound.
  auto check = [&](const std::string& at) {
    // Two voices are expected while a cross-fade runs, so it is left out of the check.
    if (mm->IsTransitioning()) return;
    EXPECT_LE(voices(), mm->IsPlaying() ? 1 : 0) << c.name << " at " << at;
  };
  // Steps are separated by blanks: "A 0.5 out3" plays A, runs 30 frames and then starts a 3 s
  // fade-out. Track names are upper case, so they cannot be taken for "out", "in" or "stop".
  std::istringstream steps(c.script);
  for (std::string step; steps >> step;) {
    if (step.starts_with("out")) {
      // A negative length asks for the manager's default of 2 s. For "out3" the text after the
      // third letter is the length.
      mm->FadeOutMusic(step == "out" ? -1 : std::stof(step.substr(3)));
    } else if (step.starts_with("in")) {
      mm->FadeInMusic(step == "in" ? -1 : std::stof(step.substr(2)));
    } else if (step == "stop") {
      mm->StopMusic();
    } else if (std::isdigit(static_cast<unsigned char>(step[0]))) {
      // Frames are run one at a time with a check after each, so a second voice that sounds for a
      // single frame is caught too.
      for (int f = std::lround(std::stof(step) * 60); f > 0; --f) {
        Frames(1, 1.f / 60);
        check(step);
      }
    } else {
      mm->PlayTrack(step);
    }
    check(step);
  }
  // No fade in the scripts is longer than 3 s, so even one begun by the last step is over.
  Run(3);  // every fade has ended
  EXPECT_FALSE(mm->IsTransitioning()) << c.name;
  EXPECT_EQ(mm->CurrentTrack() ? mm->CurrentTrack()->trackName : "", c.current) << c.name;
  const std::string heard = c.heard;
  if (heard.empty()) {
    EXPECT_EQ(voices(), 0) << c.name;
    EXPECT_FALSE(mm->IsPlaying()) << c.name;
  } else {
    EXPECT_EQ(voices(), 1) << c.name;
    EXPECT_TRUE(mm->IsPlaying()) << c.name;
    EXPECT_EQ(mm->CurrentSource()->clip()->name(), "m/long" + heard + ".wav") << c.name;
    EXPECT_FLOAT_EQ(mm->CurrentSource()->volume(), 1) << c.name;
  }
}

// The times are chosen so that an older fade would still be running. In "A 0.5 out3 0.5 B 2.2 C"
// the fade-out would last until 3.5 s, B's cross-fade ends at 3 s and C starts at 3.2 s. A
// fade-out that was not cancelled would still be pulling the level down under C.
INSTANTIATE_TEST_SUITE_P(
    FadesAndTrackChanges, MusicFadeTableTest,
    testing::Values(
        FadeCase{"fade out during a cross-fade", true, "A 0.5 B 1 out", "", "B"},
        FadeCase{"fade in during a cross-fade", true, "A 0.5 B 1 in", "B", "B"},
        FadeCase{"fade out during a cross-fade, then a track", true, "A 0.5 B 1 out 0.5 C", "C", "C"},
        FadeCase{"fade in during a cross-fade, then a track", true, "A 0.5 B 1 in 0.5 C", "C", "C"},
        FadeCase{"cross-fade during a fade out", true, "A 0.5 out3 0.5 B", "B", "B"},
        FadeCase{"cross-fade during a fade out, next track", true, "A 0.5 out3 0.5 B 2.2 C", "C", "C"},
        FadeCase{"cross-fade during a fade out, stop, track", true, "A 0.5 out3 0.5 B 0.5 stop C", "C", "C"},
        FadeCase{"cross-fade during a fade out, stop", true, "A 0.5 out3 0.5 B 0.5 stop", "", ""},
        FadeCase{"cross-fade during a fade in", true, "A out 2.5 in3 0.5 B", "B", "B"},
        FadeCase{"cross-fade after a fade out ended", true, "A out 2.5 B", "B", "B"},
        FadeCase{"track during a fade out", false, "A 0.5 out 0.5 B", "B", "B"},
        FadeCase{"track after a fade out ended", false, "A 0.5 out 2.5 B", "B", "B"},
        FadeCase{"track during a fade in", false, "A out 2.5 in 0.5 B", "B", "B"},
        FadeCase{"track during a fade out, stop, track", false, "A 0.5 out3 0.5 B 0.5 stop C", "C", "C"},
        FadeCase{"fade out after a track", false, "A 0.5 B out", "", "B"},
        FadeCase{"fade in during a fade out after a track", false, "A 0.5 out 0.5 B 0.2 out 0.5 in", "B",
                 "B"}),
    [](const testing::TestParamInfo<FadeCase>& info) {
      std::string n;
      // GoogleTest does not accept blanks or hyphens in test names: "cross-fade after a fade out
      // ended" becomes "crossfadeafterafadeoutended".
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
      return n + (info.param.crossfade ? "" : "NoCrossfade");
    });

// No scene with a manager has been loaded here, so the first Instance call has to create one.
TEST_F(MusicManagerTest, OneInstanceMadeWhenMissingAndASecondCopyRemovesItself) {
  MusicManager* made = MusicManager::Instance();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->object().name(), "MusicManager");
  // Living in the persistent scene is what lets the manager outlast the scene load further down.
  EXPECT_EQ(made->object().scene(), &engine->persistentScene());
  std::vector<std::string> children;
  for (auto& c : made->object().children()) children.push_back(c->name());
  EXPECT_EQ(children, (std::vector<std::string>{"MusicSource1", "MusicSource2"}));
  // A source that looped by itself would never play out, and a list without loop could not end in
  // silence.
  EXPECT_FALSE(made->CurrentSource()->loop());
  EXPECT_FALSE(made->CurrentSource()->playOnCreate());
  EXPECT_EQ(MusicManager::Instance(), made);

  // A manager in a loaded scene finds the live one and removes its own object.
  WriteAsset("two.json", R"({"objects": [{"name": "Second", "components": [{"type": "MusicManager"}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("two.json"));
  // The second copy gets one frame to find the live manager and remove its object.
  Frames(1);
  EXPECT_FALSE(engine->FindObjectByName("Second"));
  EXPECT_EQ(MusicManager::Instance(), made);
  EXPECT_EQ(engine->FindAll<MusicManager>().size(), 1u);
}

}  // namespace
