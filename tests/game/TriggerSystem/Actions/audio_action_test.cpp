// The audio action: its source set-up, one-shots, plays, fades and cross-fades, and resets.
#include "media_fixture.h"

#include "TriggerSystem/Actions/AudioAction.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"

namespace media_test {
namespace {

using Kind = AudioActionType;

class AudioActionTest : public MediaTest {
 protected:
  // An action on an object with one source of volume 0.6, set up by one frame.
  AudioAction& MakeAction(Kind kind, bool withSource = true) {
    eng::Object& o = engine->CreateObject("Speaker");
    if (withSource) o.AddComponent<eng::AudioSource>()->SetVolume(0.6f);
    auto* a = o.AddComponent<AudioAction>();
    a->actionType = kind;
    a->audioClip = Clip("main");
    a->fadeDuration = 1;
    return *a;
  }
  static std::vector<eng::AudioSource*> Sources(AudioAction& a) {
    std::vector<eng::AudioSource*> out;
    a.object().GetComponents(out);
    return out;
  }
};

TEST_F(AudioActionTest, SetUpTakesOrAddsTheSourceAndAStartedFadeInResetsToTheFirstFrameVolume) {
  AudioAction& own = MakeAction(Kind::FadeIn);
  own.startTriggered = true;
  own.volume = 1;
  own.object().GetComponent<eng::AudioSource>()->SetClip(Clip("bed"));  // a fade-in picks no clip
  AudioAction& bare = MakeAction(Kind::Play, /*withSource=*/false);
  Frames(1);
  ASSERT_TRUE(own.audioSource);
  EXPECT_EQ(Sources(own).size(), 1u);
  EXPECT_FLOAT_EQ(own.originalVolume(), 0.6f);  // recorded before the start firing dropped it to 0
  ASSERT_EQ(Sources(bare).size(), 1u);
  EXPECT_EQ(bare.audioSource.get(), Sources(bare)[0]);
  EXPECT_FALSE(Sources(bare)[0]->playOnCreate());

  eng::AudioSource& s = *own.audioSource;
  EXPECT_TRUE(s.isPlaying());
  Run(0.5f);
  EXPECT_GT(s.volume(), 0.3f);
  EXPECT_LT(s.volume(), 0.7f);
  own.OnTriggerReset();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.volume(), 0.6f);
  Run(1);
  EXPECT_FLOAT_EQ(s.volume(), 0.6f);  // the fade was cut, not left running
}

TEST_F(AudioActionTest, OneShotsOverlapOnThePrimaryOrPlayAtAPoint) {
  AudioAction& a = MakeAction(Kind::PlayOneShot);
  a.volume = 0.5f;
  a.pitch = 1.5f;
  Frames(1);
  eng::AudioSource& s = *a.audioSource;
  Fire(a);
  Fire(a);
  EXPECT_EQ(s.oneShotsPlaying(), 2);
  EXPECT_FALSE(s.isPlaying());  // the main clip is left alone
  EXPECT_FLOAT_EQ(s.pitch(), 1.5f);

  eng::Object& spot = engine->CreateObject("Spot");
  spot.transform().SetPosition({4, 0, 2});
  a.playAtPosition = true;
  a.soundPosition = &spot;
  Fire(a);
  EXPECT_EQ(s.oneShotsPlaying(), 2);
  eng::Object* temp = engine->FindObjectByName("One shot audio");
  ASSERT_NE(temp, nullptr);
  ExpectNear(temp->transform().position(), {4, 0, 2});
  EXPECT_FLOAT_EQ(temp->GetComponent<eng::AudioSource>()->volume(), 0.5f);

  // Positioned without a position: on the primary again. Without a clip: nothing.
  a.soundPosition = nullptr;
  Fire(a);
  EXPECT_EQ(s.oneShotsPlaying(), 3);
  a.audioClip = nullptr;
  Fire(a);
  EXPECT_EQ(s.oneShotsPlaying(), 3);
}

TEST_F(AudioActionTest, ClipAndPitchChoices) {
  AudioAction& a = MakeAction(Kind::Play);
  Frames(1);
  eng::AudioSource& s = *a.audioSource;
  // Random pick with an empty list: audioClip.
  a.useRandomClip = true;
  Fire(a);
  EXPECT_EQ(s.clip(), a.audioClip);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.volume(), 1.f);

  a.randomClips = {Clip("r0"), Clip("r1"), Clip("r2")};
  a.randomPitch = true;
  a.pitchRange = {0.5f, 0.7f};
  bool seen[3] = {false, false, false};
  for (int i = 0; i < 60; ++i) {
    Fire(a);
    int which = -1;
    for (int k = 0; k < 3; ++k)
      if (s.clip() == a.randomClips[static_cast<size_t>(k)]) which = k;
    ASSERT_GE(which, 0);
    seen[which] = true;
    EXPECT_GE(s.pitch(), 0.5f);
    EXPECT_LE(s.pitch(), 0.7f);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

  // Without a chosen clip, Play keeps the source's clip.
  a.useRandomClip = false;
  const auto kept = s.clip();
  a.audioClip = nullptr;
  Fire(a);
  EXPECT_EQ(s.clip(), kept);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioActionTest, StopPauseAndResumeTheMainClip) {
  AudioAction& a = MakeAction(Kind::Play);
  Frames(1);
  eng::AudioSource& s = *a.audioSource;
  Fire(a);
  Run(0.5f);
  a.actionType = Kind::Pause;
  Fire(a);
  EXPECT_TRUE(s.isPaused());
  const float at = s.time();
  Run(0.5f);
  a.actionType = Kind::Resume;
  Fire(a);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), at, 1e-3f);  // from where it paused
  a.actionType = Kind::Stop;
  Fire(a);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(s.isPaused());
}

TEST_F(AudioActionTest, FadeInKeepsAPlayingSourceGoing) {
  AudioAction& a = MakeAction(Kind::Play);
  a.volume = 0.8f;
  Frames(1);
  eng::AudioSource& s = *a.audioSource;
  Fire(a);
  Run(1);
  const float before = s.time();
  a.actionType = Kind::FadeIn;
  Fire(a);
  EXPECT_FLOAT_EQ(s.volume(), 0.f);
  EXPECT_GE(s.time(), before);  // not restarted
  Run(1.1f);
  EXPECT_FLOAT_EQ(s.volume(), 0.8f);
  EXPECT_GT(s.time(), before + 1);
}

TEST_F(AudioActionTest, FadeOutStopsWhenDoneButNotWhenCutByAReset) {
  AudioAction& a = MakeAction(Kind::Play);
  Frames(1);
  eng::AudioSource& s = *a.audioSource;
  Fire(a);
  a.actionType = Kind::FadeOut;
  Fire(a);
  Run(1.1f);
  EXPECT_FLOAT_EQ(s.volume(), 0.f);
  EXPECT_FALSE(s.isPlaying());

  a.actionType = Kind::Play;
  Fire(a);
  a.actionType = Kind::FadeOut;
  Fire(a);
  Run(0.5f);
  a.OnTriggerReset();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.volume(), 0.6f);
  // Played again after the reset: the cut fade-out's completion never comes to stop it.
  s.Play();
  Run(1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(s.volume(), 0.6f);
}

TEST_F(AudioActionTest, CrossFadesAlternateBetweenTwoSources) {
  AudioAction& a = MakeAction(Kind::Play);
  a.volume = 0.9f;
  Frames(1);
  eng::AudioSource* first = a.audioSource.get();
  Fire(a);
  a.actionType = Kind::CrossFade;
  const auto next = Clip("next");
  a.audioClip = next;
  Fire(a);
  ASSERT_EQ(Sources(a).size(), 2u);
  eng::AudioSource* second = a.audioSource.get();
  EXPECT_NE(second, first);
  EXPECT_EQ(a.secondarySource.get(), first);
  EXPECT_EQ(second->clip(), next);
  EXPECT_TRUE(second->isPlaying());
  EXPECT_FLOAT_EQ(second->volume(), 0.f);
  Run(1.1f);
  EXPECT_FLOAT_EQ(second->volume(), 0.9f);
  EXPECT_FLOAT_EQ(first->volume(), 0.f);
  EXPECT_FALSE(first->isPlaying());

  // The next cross-fade goes back to the first source; a reset halfway stops the new primary
  // and restores its volume, while the former one keeps the volume it had reached.
  Fire(a);
  EXPECT_EQ(Sources(a).size(), 2u);
  EXPECT_EQ(a.audioSource.get(), first);
  EXPECT_EQ(a.secondarySource.get(), second);
  Run(0.5f);
  const float reached = second->volume();
  EXPECT_GT(reached, 0.2f);
  EXPECT_LT(reached, 0.7f);
  a.OnTriggerReset();
  EXPECT_FALSE(first->isPlaying());
  EXPECT_FLOAT_EQ(first->volume(), 0.6f);
  EXPECT_TRUE(second->isPlaying());
  Run(1);
  EXPECT_FLOAT_EQ(second->volume(), reached);
  EXPECT_TRUE(second->isPlaying());
}

TEST_F(AudioActionTest, FiredBeforeItsFirstFrameSetsItselfUp) {
  // A spawned copy fired at once: the set-up comes with the firing, and the first frame does not
  // record the volume the firing set.
  AudioAction& a = MakeAction(Kind::Play);
  a.volume = 0.3f;
  Fire(a);
  ASSERT_TRUE(a.audioSource);
  EXPECT_TRUE(a.audioSource->isPlaying());
  Frames(1);
  EXPECT_FLOAT_EQ(a.originalVolume(), 0.6f);
  a.OnTriggerReset();
  EXPECT_FLOAT_EQ(a.audioSource->volume(), 0.6f);
}

TEST_F(AudioActionTest, ALostSourceSilencesTheAction) {
  AudioAction& a = MakeAction(Kind::FadeOut);
  Frames(1);
  engine->DestroyImmediate(a.audioSource.get());
  for (Kind k : {Kind::PlayOneShot, Kind::Play, Kind::Stop, Kind::Pause, Kind::Resume, Kind::FadeIn, Kind::FadeOut}) {
    a.actionType = k;
    Fire(a);
  }
  a.OnTriggerReset();
  Run(1.1f);
  EXPECT_FALSE(a.audioSource);
  // A cross-fade still brings in a fresh source of its own.
  a.actionType = Kind::CrossFade;
  Fire(a);
  ASSERT_TRUE(a.audioSource);
  EXPECT_TRUE(a.audioSource->isPlaying());
}

}  // namespace
}  // namespace media_test
