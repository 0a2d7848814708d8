// The sound manager: registration, the name and category operations, the single instance.
#include <gtest/gtest.h>

#include "engine/data/store.h"
#include "sound_manager_helpers.h"

using namespace eng;
using GameAudio::SoundManager;
using sound_test::SoundJson;

namespace {

// Runs on the null audio backend that the base fixture installs, so results are read from source
// state, child objects and log lines, not from rendered sound. Sources are reached through
// SourceOf, which goes by registered name; where a name is shared or the object is not registered,
// the tests walk the children or search the engine instead. Playback moves on only when Frames is
// called, so a check placed right after a call sees just what that call did.
class ManagerTest : public sound_test::SoundManagerTest {};

// Children appear in registration order: the sfx list, then the ui list, then the pool. The second
// "Jump" loses the name but still gets its own child object, which is why "Sound_Jump" is expected
// twice.
TEST_F(ManagerTest, EverySoundGetsAChildSourceThenTenPooledOnes) {
  auto* sm = Load(Category("sfxCategory", SoundJson("Jump", "s/one.wav", "\"volume\": 0.5, \"pitch\": 1.5, \"loop\": true")) +
                  ", " + Category("uiCategory", SoundJson("Click", "s/half.wav") + ", " + SoundJson("Jump", "s/half.wav")));
  ASSERT_TRUE(sm);
  std::vector<std::string> names;
  for (auto& c : sm->object().children()) names.push_back(c->name());
  std::vector<std::string> expected = {"Sound_Jump", "Sound_Click", "Sound_Jump"};
  for (int i = 0; i < SoundManager::POOL_SIZE; ++i) expected.push_back("PooledAudioSource_" + std::to_string(i));
  EXPECT_EQ(names, expected);
  EXPECT_EQ(log->Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log->Contains("Duplicate sound name found: Jump"));

  AudioSource* jump = SourceOf(sm, "Jump");
  ASSERT_TRUE(jump);
  // Both children are called "Sound_Jump", so only the address can tell which one the name
  // resolves to.
  EXPECT_EQ(&jump->object(), sm->object().children()[0].get());  // the sfx one owns the name
  EXPECT_FLOAT_EQ(jump->volume(), 0.5f);
  EXPECT_FLOAT_EQ(jump->pitch(), 1.5f);
  EXPECT_TRUE(jump->loop());
  EXPECT_EQ(jump->clip()->name(), "s/one.wav");
  // The literal 10 pins the pool size itself; the loop above would follow any change of POOL_SIZE.
  ASSERT_EQ(sm->PooledSources().size(), 10u);
  for (auto& p : sm->PooledSources()) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->playOnCreate());
    EXPECT_FALSE(p->clip());
  }
  // Registration is done: the manager's object survives scene loads.
  EXPECT_EQ(sm->object().scene(), &engine->persistentScene());
}

// With no fields at all there are no sounds to register, so the ten children here are the pool
// alone.
TEST_F(ManagerTest, ThePoolExistsWithoutAnySound) {
  auto* sm = Load("");
  ASSERT_TRUE(sm);
  EXPECT_EQ(sm->object().children().size(), 10u);
  EXPECT_EQ(sm->PooledSources().size(), 10u);
}

// Lookup is case-sensitive: the scene has "Walk" and the calls ask for "walk". Calls that should
// start a sound warn, while stopping, pausing and fading an unknown name do nothing and log
// nothing.
TEST_F(ManagerTest, UnknownNamesWarnOnlyWhenSomethingShouldHavePlayed) {
  auto* sm = Load(Category("sfxCategory", SoundJson("Walk", "s/one.wav")));
  log->Clear();
  struct Case {
    const char* what;
    std::function<void()> call;
    bool warns;
  } cases[] = {
      {"Play", [&] { sm->Play("walk"); }, true},
      {"PlayOneShot", [&] { sm->PlayOneShot("walk", 0.5f); }, true},
      {"PlayAtPosition", [&] { sm->PlayAtPosition("walk", {1, 2, 3}); }, true},
      {"Stop", [&] { sm->Stop("walk"); }, false},
      {"Pause", [&] { sm->Pause("walk"); }, false},
      {"UnPause", [&] { sm->UnPause("walk"); }, false},
      {"FadeIn", [&] { sm->FadeIn("walk", 0); }, false},
      {"FadeOut", [&] { sm->FadeOut("walk", 0); }, false},
  };
  // The log is cleared before each call so that the count of one line, or none, belongs to that
  // call alone.
  for (auto& c : cases) {
    log->Clear();
    c.call();
    if (c.warns) {
      ASSERT_EQ(log->lines().size(), 1u) << c.what;
      EXPECT_EQ(log->lines()[0].level, LogLevel::Warning) << c.what;
      EXPECT_EQ(log->lines()[0].text, "Sound walk not found!") << c.what;
    } else {
      EXPECT_TRUE(log->lines().empty()) << c.what;
    }
  }
  EXPECT_FALSE(sm->IsPlaying("walk"));
  EXPECT_EQ(sm->GetSoundLength("walk"), 0);
  EXPECT_FALSE(SourceOf(sm, "Walk")->isPlaying());  // "walk" never reached "Walk"
  EXPECT_FLOAT_EQ(sm->GetSoundLength("Walk"), 1);
}

TEST_F(ManagerTest, PlayRestartsWhileAOneShotOverlaps) {
  auto* sm = Load(Category("sfxCategory", SoundJson("Walk", "s/long.wav", "\"loop\": true")));
  sm->Play("Walk");
  Frames(30);
  EXPECT_TRUE(sm->IsPlaying("Walk"));
  // 30 frames of 1/60 s make 0.5 s of play.
  EXPECT_NEAR(SourceOf(sm, "Walk")->time(), 0.5f, 1e-3);
  sm->PlayOneShot("Walk", 0.5f);
  Frames(6);
  // 36 frames in total give 0.6 s. The clip lasts 3 s, so the loop has not wrapped and the
  // one-shot started six frames ago is still sounding.
  EXPECT_NEAR(SourceOf(sm, "Walk")->time(), 0.6f, 1e-3);  // not restarted
  EXPECT_EQ(SourceOf(sm, "Walk")->oneShotsPlaying(), 1);
  sm->Play("Walk");
  // No frame runs between Play and this check, so the time is exactly 0.
  EXPECT_EQ(SourceOf(sm, "Walk")->time(), 0);  // restarted
  sm->Pause("Walk");
  EXPECT_FALSE(sm->IsPlaying("Walk"));
  sm->UnPause("Walk");
  EXPECT_TRUE(sm->IsPlaying("Walk"));
  sm->Stop("Walk");
  EXPECT_FALSE(sm->IsPlaying("Walk"));
  EXPECT_EQ(SourceOf(sm, "Walk")->oneShotsPlaying(), 0);
}

// The sfx list registers first and owns "Click". The ui sound keeps its source and its place in
// the ui list, but name lookups never reach it, so the test takes both sources straight from the
// children.
TEST_F(ManagerTest, ADuplicateIsStoppedByItsCategoryButUnreachableByName) {
  auto* sm = Load(Category("sfxCategory", SoundJson("Click", "s/one.wav")) + ", " +
                  Category("uiCategory", SoundJson("Click", "s/long.wav", "\"playOnAwake\": true")));
  auto& children = sm->object().children();
  AudioSource* sfx = children[0]->GetComponent<AudioSource>();
  AudioSource* ui = children[1]->GetComponent<AudioSource>();
  EXPECT_EQ(children[1]->name(), "Sound_Click");
  EXPECT_TRUE(ui->isPlaying());  // played on creation
  sm->Play("Click");
  EXPECT_TRUE(sfx->isPlaying());
  // The length shows which sound answers to the name: 1 s is the sfx clip, while the ui clip lasts
  // 3 s.
  EXPECT_FLOAT_EQ(sm->GetSoundLength("Click"), 1);
  sm->StopAllSounds();  // reaches the registered one only
  EXPECT_FALSE(sfx->isPlaying());
  EXPECT_TRUE(ui->isPlaying());
  sm->PauseAllSounds();
  EXPECT_TRUE(ui->isPlaying());
  // Stopping by category goes through the category's own list, so it also reaches the sound that
  // lost its name.
  sm->StopCategory("ui");
  EXPECT_FALSE(ui->isPlaying());
}

// The music category is renamed "Effects" to show that a pick is made by the list it sits in, and
// that the letter case of the argument does not matter.
TEST_F(ManagerTest, RandomPicksComeFromTheNamedListInAnyCase) {
  auto* sm = Load(Category("sfxCategory", SoundJson("A", "s/one.wav") + ", " + SoundJson("B", "s/one.wav")) + ", " +
                  Category("musicCategory", SoundJson("M", "s/one.wav"), "\"categoryName\": \"Effects\""));
  log->Clear();
  bool sawA = false, sawB = false;
  // Forty picks make a miss very unlikely: with two equally likely sounds, one of them stays
  // unseen with a chance of about 2 in 2^40.
  for (int i = 0; i < 40; ++i) {
    sm->PlayRandomFromCategory(i % 2 ? "SFX" : "sfx");
    sawA = sawA || sm->IsPlaying("A");
    sawB = sawB || sm->IsPlaying("B");
    EXPECT_FALSE(sm->IsPlaying("M"));
    // Everything is stopped before the next pick, so a sound seen playing was started in the
    // current round.
    sm->StopAllSounds();
  }
  EXPECT_TRUE(sawA && sawB);
  for (const char* other : {"Effects", "Sfx2", ""}) sm->PlayRandomFromCategory(other);
  sm->PlayRandomFromCategory("Ambient");  // an empty list
  EXPECT_FALSE(sm->IsPlaying("M"));
  sm->PlayRandomFromCategory("MUSIC");  // the list field counts, not the category's name
  EXPECT_TRUE(sm->IsPlaying("M"));
  // Unknown categories and the empty ambient list are ignored without a warning, unlike an unknown
  // sound name passed to Play.
  EXPECT_TRUE(log->lines().empty());
  sm->StopCategory("Music");
  EXPECT_FALSE(sm->IsPlaying("M"));
}

TEST_F(ManagerTest, PositionalOneShotsPlayOnATemporaryObjectAtTheSoundsListLevel) {
  auto* sm = Load(Category("musicCategory", SoundJson("Song", "s/half.wav", "\"volume\": 0.8, \"pitch\": 2, \"loop\": true"),
                           "\"categoryVolume\": 0.5"));
  sm->SetMusicVolume(0.5f);
  // 0.8 sound x 0.5 category x 0.5 music x 1 master = 0.2.
  EXPECT_NEAR(SourceOf(sm, "Song")->volume(), 0.2f, 1e-6);
  sm->PlayAtPosition("Song", {0, 0, 0});
  Object* temp = engine->FindObjectByName("One shot audio");
  ASSERT_TRUE(temp);
  // The reference is taken while the object is alive, because it turns empty when the object goes.
  // The raw pointer could not be tested after that.
  Ref<Object> ref(temp);
  AudioSource* s = temp->GetComponent<AudioSource>();
  EXPECT_NEAR(s->volume(), 0.4f, 1e-6);  // volume x music volume x master; no category trim
  EXPECT_EQ(s->pitch(), 1);                // nor the sound's pitch or loop
  EXPECT_FALSE(s->loop());
  EXPECT_FALSE(s->output());
  EXPECT_FALSE(SourceOf(sm, "Song")->isPlaying());
  // The clip lasts 0.5 s, or 30 frames at pitch 1; ten more leave room for the removal.
  Frames(40);
  EXPECT_FALSE(ref);  // removed once played
}

// Covers a file that does not decode, a file that is absent and an entry with no clip. Each is
// reported by sound name, and the later "Walk" still loads and plays.
TEST_F(ManagerTest, MissingAndBrokenClipsNameTheSoundAndFileAndTheRestStillPlay) {
  WriteAsset("s/bad.wav", "not a sound at all");
  auto* sm = Load(Category("sfxCategory", SoundJson("Jump", "s/bad.wav") + ", " + SoundJson("Gone", "s/gone.wav") +
                                              ", " + SoundJson("Walk", "s/one.wav") + ", {\"name\": \"Quiet\"}"));
  ASSERT_TRUE(sm);
  EXPECT_TRUE(log->Contains("Sound Jump has no playable clip: s/bad.wav: "));
  EXPECT_TRUE(log->Contains("Sound Gone has no playable clip: s/gone.wav: file not found"));
  EXPECT_TRUE(log->Contains("Sound Quiet has no clip"));
  for (const char* n : {"Jump", "Gone", "Quiet", "Walk"}) sm->Play(n);
  EXPECT_FALSE(sm->IsPlaying("Jump"));
  EXPECT_FALSE(sm->IsPlaying("Gone"));
  EXPECT_FALSE(sm->IsPlaying("Quiet"));
  EXPECT_TRUE(sm->IsPlaying("Walk"));
  EXPECT_EQ(sm->GetSoundLength("Jump"), 0);
  EXPECT_EQ(sm->GetSoundLength("Quiet"), 0);
  // Without a clip no temporary object may be made, since it would have nothing to play and no end
  // to wait for.
  sm->PlayAtPosition("Quiet", {0, 0, 0});
  sm->PlayOneShot("Gone");
  EXPECT_FALSE(engine->FindObjectByName("One shot audio"));
}

// Values are clamped to the nearest limit and not replaced by a default: pitch 0 becomes 0.1, not
// 1.
TEST_F(ManagerTest, DesignerValuesOutsideTheirRangesAreBroughtInWithAWarning) {
  auto* sm = Load(Category("sfxCategory", SoundJson("A", "s/one.wav", "\"volume\": 1.5, \"pitch\": 0"),
                           "\"categoryVolume\": -1"));
  EXPECT_TRUE(log->Contains("SoundManager: sound \"A\" volume 1.5 is outside 0..1; using 1"));
  EXPECT_TRUE(log->Contains("SoundManager: sound \"A\" pitch 0 is outside 0.1..3; using 0.1"));
  EXPECT_TRUE(log->Contains("SoundManager: category \"SFX\" categoryVolume -1 is outside 0..1; using 0"));
  EXPECT_FLOAT_EQ(sm->Find("A")->volume, 1);
  EXPECT_FLOAT_EQ(SourceOf(sm, "A")->pitch(), 0.1f);
  // The category trim of -1 became 0, so the source level is 1 x 0 = 0 although the sound's own
  // volume is 1.
  EXPECT_FLOAT_EQ(SourceOf(sm, "A")->volume(), 0);
}

// ---------------------------------------------------------------- the single instance

TEST_F(ManagerTest, InstanceMakesAnEmptyManagerWhenNoSceneHasOne) {
  // No scene has been loaded here, so this call has to create the manager, together with its pool.
  SoundManager* sm = SoundManager::Instance();
  ASSERT_TRUE(sm);
  EXPECT_EQ(sm->object().name(), "SoundManager");
  EXPECT_EQ(sm->object().scene(), &engine->persistentScene());
  EXPECT_EQ(SoundManager::Instance(), sm);
  EXPECT_EQ(sm->object().children().size(), 10u);
  EXPECT_FALSE(sm->Mixer());
  log->Clear();
  sm->Play("Walk");
  EXPECT_TRUE(log->Contains("Sound Walk not found!"));
  // A new engine: the old instance is gone with its engine.
  Restart();
  SoundManager* again = SoundManager::Instance();
  ASSERT_TRUE(again);
  // The engines are compared, not the manager pointers, because a new manager could be allocated
  // at the old one's address.
  EXPECT_EQ(&again->engine(), engine.get());
}

// The copy in the second scene must withdraw before it creates sources, or its sounds would mix
// with those of the surviving manager.
TEST_F(ManagerTest, ASecondManagerDestroysItsOwnObjectBeforeRegisteringAndTheFirstSurvivesLoads) {
  auto* first = Load(Category("sfxCategory", SoundJson("Walk", "s/one.wav")));
  Ref<SoundManager> keep(first);
  // A scene that carries another copy.
  auto* second = Load(Category("sfxCategory", SoundJson("Other", "s/one.wav")));
  // Load returns Instance(), so this shows that the second scene did not replace the first
  // manager.
  EXPECT_EQ(second, first);
  EXPECT_TRUE(keep);
  Object* copy = nullptr;
  // Both objects have the same name. Only the active scene's roots are searched, because the
  // survivor lives in the persistent scene and must not be picked up here.
  for (auto& root : engine->activeScene().roots())
    if (root->name() == "SoundManager") copy = root.get();
  ASSERT_TRUE(copy);
  // Destruction is only requested at this point, so the copy can still be inspected; the frame
  // below carries it out.
  EXPECT_TRUE(copy->destroyRequested());
  EXPECT_TRUE(copy->children().empty());
  Frames(1);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(engine->FindObjectByName("Sound_Other"));
  EXPECT_TRUE(first->Find("Walk"));
  EXPECT_FALSE(first->Find("Other"));
}

}  // namespace
