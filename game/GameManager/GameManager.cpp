#include "GameManager/GameManager.h"

#include <algorithm>

#include "Ads/AdsController.h"
#include "AudioSystem/SoundManager.h"
#include "Obstacles/WinGate.h"
#include "Player/ButtonPlayerController.h"
#include "UISystem/Panels/GamePanels.h"
#include "UISystem/UIManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/loader.h"
#include "engine/data/store.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

void GameManager::Reflect(eng::TypeBuilder<GameManager>& t) {
  t.Menu("Game/Game Manager");
  t.Field("player", &GameManager::player);
  t.Field("playerStartPosition", &GameManager::playerStartPosition);
  t.Field("playerMesh", &GameManager::playerMesh);
  t.Field("shatterSystem", &GameManager::shatterSystem);
  t.Field("chapters", &GameManager::chapters);
  t.Field("obstacleLayer", &GameManager::obstacleLayer);
  t.Field("winLayer", &GameManager::winLayer);
  t.Field("audioMixer", &GameManager::audioMixer);
  t.Field("musicVolumeParam", &GameManager::musicVolumeParam);
  t.Field("sfxVolumeParam", &GameManager::sfxVolumeParam);
  t.Field("chapterIntroAnimator", &GameManager::chapterIntroAnimator);
  t.Field("areaPropSpawner", &GameManager::areaPropSpawner);
  t.State("CurrentState", &GameManager::currentState);
  t.State("currentChapterIndex", &GameManager::currentChapterIndex);
  t.State("currentLevelIndex", &GameManager::currentLevelIndex);
  t.State("currentLevelInstance", &GameManager::currentLevelInstance);
  t.State("currentLevelFailCount", &GameManager::currentLevelFailCount);
  t.State("totalFailCount", &GameManager::totalFailCount);
  t.Method("ApplyAudioSettings", &GameManager::ApplyAudioSettings);
  t.Method("InitializeLevel", &GameManager::InitializeLevel);
  t.Method("RestartLevel", &GameManager::RestartLevel);
  t.Method("StartGame", &GameManager::StartGame);
  t.Method("OnPlayerHitObstacle", &GameManager::OnPlayerHitObstacle);
  t.Method("RetryLevel", &GameManager::RetryLevel);
  t.Method("NextLevel", &GameManager::NextLevel);
  t.Method("SkipLevel", &GameManager::SkipLevel);
  t.Method("GoToMainMenu", &GameManager::GoToMainMenu);
  t.Method("OnPlayerWin", &GameManager::OnPlayerWin);
  // LoadChapterLevel in the forms a menu's buttons need: a chapter from its first level, or a
  // level of the chapter being played.
  t.Method("LoadChapter", [](GameManager& g, int chapter) { g.LoadChapterLevel(chapter, 0); });
  t.Method("LoadLevelInChapter",
           [](GameManager& g, int level) { g.LoadChapterLevel(g.GetCurrentChapter(), level); });
}

void GameManager::OnCreate() { instance_.Adopt(*this); }

void GameManager::OnDestroy() {
  // The game ends here (a quit, a closed window, a signal, a scene change): a win not yet on disk
  // is written now, once.
  WriteUnsavedWin();
  instance_.Release(*this);
}

// A paused or hidden game may be ended by the system without another word: a win not yet on disk
// is written now.
void GameManager::OnPause(bool paused) {
  if (paused) WriteUnsavedWin();
}

void GameManager::OnFocus(bool focused) {
  if (!focused) WriteUnsavedWin();
}

void GameManager::OnFirstFrame() {
  if (!instance_.Holds(*this)) return;  // a second copy on its way out
  LoadProgress();
  ApplyAudioSettings();
  SpawnCurrentLevel();
  ResetPlayer();
  SyncPhysics();  // the level's bodies join the world in the frame that builds them
  ShowMainMenu();
  engine().time().targetFrameRate = 60;
}

const ChapterData* GameManager::Chapter(int index) const {
  if (index < 0 || index >= static_cast<int>(chapters.size())) return nullptr;
  return chapters[static_cast<size_t>(index)].get();
}

static int LevelCountOf(const ChapterData* c) { return c ? c->LevelCount() : 0; }

void GameManager::LoadProgress() { ReadProgress(currentChapterIndex, currentLevelIndex, true); }

void GameManager::ReadProgress(int& chapter, int& level, bool warn) const {
  const eng::KeyValueStore& store = engine().store();
  chapter = store.GetInt(SAVE_KEY_CHAPTER, 0);
  level = store.GetInt(SAVE_KEY_LEVEL, 0);
  if (chapters.empty()) return;
  // Stored indices outside the chapters and levels there are now are held to the nearest one.
  auto hold = [&](int& index, int last, const char* key) {
    const int held = std::clamp(index, 0, last);
    if (held != index && warn)
      eng::Log::Warning(eng::Format("Kayıtlı \"{0}\" değeri {1}, 0..{2} aralığının dışında; {3} kullanılıyor.", key,
                                    index, last, held));
    index = held;
  };
  hold(chapter, static_cast<int>(chapters.size()) - 1, SAVE_KEY_CHAPTER);
  hold(level, std::max(0, LevelCountOf(Chapter(chapter)) - 1), SAVE_KEY_LEVEL);
}

// The first frame builds the stored level behind the menu (OnFirstFrame): its objects can be built
// over the loading screen's frames, as the scene was, and that build takes them over.
void GameManager::OnBuiltAhead() {
  if (!isActiveAndEnabled()) return;  // no first frame to build it in
  int chapter = 0, level = 0;
  ReadProgress(chapter, level, false);
  const ChapterData* data = Chapter(chapter);
  if (!data || level < 0 || level >= data->LevelCount()) return;
  const std::shared_ptr<eng::Template>& tmpl = data->LevelTemplates()[static_cast<size_t>(level)];
  if (tmpl) engine().PrepareCopy(tmpl, tmpl->position(), glm::quat(1, 0, 0, 0));
}

void GameManager::StoreProgress(int chapter, int level) {
  eng::KeyValueStore& store = engine().store();
  store.SetInt(SAVE_KEY_CHAPTER, chapter);
  store.SetInt(SAVE_KEY_LEVEL, level);
}

void GameManager::SaveProgress() {
  StoreProgress(currentChapterIndex, currentLevelIndex);
  engine().store().Save();
  levelPassed_ = false;
  winUnsaved_ = false;
}

void GameManager::WriteUnsavedWin() {
  if (!winUnsaved_) return;
  winUnsaved_ = false;
  engine().store().Save();
}

bool GameManager::FollowingLevel(int& chapter, int& level) const {
  chapter = currentChapterIndex;
  level = currentLevelIndex < INT32_MAX ? currentLevelIndex + 1 : currentLevelIndex;
  if (level < GetCurrentChapterLevelCount()) return false;
  chapter = currentChapterIndex < INT32_MAX ? currentChapterIndex + 1 : currentChapterIndex;
  level = 0;
  if (chapter >= 0 && chapter < static_cast<int>(chapters.size())) return false;
  chapter = 0;
  return true;
}

void GameManager::TakeFollowingLevel() {
  int chapter = 0, level = 0;
  if (FollowingLevel(chapter, level)) eng::Log::Info("Tüm chapter'lar bitti! Başa dönülüyor.");
  currentChapterIndex = chapter;
  currentLevelIndex = level;
  levelPassed_ = false;
}

void GameManager::ApplyAudioSettings() {
  if (!audioMixer) return;
  eng::KeyValueStore& store = engine().store();
  int music = store.GetInt("MusicEnabled", 1);
  int sfx = store.GetInt("SFXEnabled", 1);
  audioMixer->SetFloat(musicVolumeParam, music == 1 ? 0.f : -80.f);
  audioMixer->SetFloat(sfxVolumeParam, sfx == 1 ? 0.f : -80.f);
}

int GameManager::GetCurrentChapterLevelCount() const { return LevelCountOf(Chapter(currentChapterIndex)); }

std::string GameManager::GetCurrentChapterName() const {
  const ChapterData* c = Chapter(currentChapterIndex);
  return c ? c->ChapterName() : "";
}

bool GameManager::IsObstacleLayer(const eng::Object* obj) const {
  return obj && obstacleLayer.Contains(obj->layer());
}

bool GameManager::IsWinLayer(const eng::Object* obj) const { return obj && winLayer.Contains(obj->layer()); }

void GameManager::SpawnCurrentLevel(bool keepScenery) {
  if (eng::Object* old = currentLevelInstance.get()) engine().Destroy(old);
  currentLevelInstance.reset();
  if (chapters.empty()) {
    eng::Log::Warning("Chapter listesi boş!");
    return;
  }
  const ChapterData* chapter = Chapter(currentChapterIndex);
  const eng::Template* tmpl = chapter ? chapter->GetLevelTemplate(currentLevelIndex) : nullptr;
  if (!tmpl) {
    eng::Log::Warning(eng::Format("Level kalip bulunamadı! Chapter: {0}, Level: {1}", currentChapterIndex,
                                  currentLevelIndex));
    return;
  }
  eng::Object* level = eng::Instantiate(engine(), *tmpl, tmpl->position(), glm::quat(1, 0, 0, 0), nullptr);
  if (!level) return;
  level->SetName(eng::Format("Chapter{0}_Level{1}", currentChapterIndex, currentLevelIndex));
  currentLevelInstance = level;
  // Prop areas that come with the level's template are scattered whenever the level is built,
  // so a rebuilt level has its scenery too. A fresh build draws from the game's random numbers
  // and remembers where it started; a rebuild of the same level (a retry) draws the same numbers
  // again, so its scenery is the same as the attempt before.
  const std::vector<AreaPropSpawner*> spawners = level->GetComponentsInChildren<AreaPropSpawner>();
  if (!keepScenery) {
    sceneryRandom_ = engine().random();
    for (AreaPropSpawner* spawner : spawners) spawner->SpawnProps();
    return;
  }
  eng::Random random = sceneryRandom_;
  for (AreaPropSpawner* spawner : spawners) spawner->SpawnProps(random);
}

void GameManager::ResetPlayer() {
  eng::Object* p = player.get();
  if (!p) return;
  p->transform().SetPosition(playerStartPosition);
  if (auto* rb = p->GetComponent<eng::Rigidbody>()) {
    rb->SetVelocity(glm::vec3(0));
    rb->SetAngularVelocity(glm::vec3(0));
  }
  if (auto* pc = p->GetComponent<ButtonPlayerController>()) pc->ResetState();
}

void GameManager::SetPlayerPhysicsEnabled(bool enabled) {
  eng::Object* p = player.get();
  if (!p) return;
  if (auto* rb = p->GetComponent<eng::Rigidbody>()) {
    rb->SetKinematic(!enabled);
    if (!enabled) {
      rb->SetVelocity(glm::vec3(0));
      rb->SetAngularVelocity(glm::vec3(0));
    }
  }
  if (auto* col = p->GetComponent<eng::Collider>()) col->SetEnabled(enabled);
}

void GameManager::ShowMainMenu() {
  currentState = GameState::Menu;
  if (GameUI::UIManager* ui = GameUI::UIManager::Instance()) {
    ui->CloseAllPanels();
    ui->OpenPanel<GameUI::MainPanel>();
  }
}

void GameManager::LoadChapterLevel(int chapterIndex, int levelIndex) {
  // With no chapters there is nothing to jump to: the indices stay as they are.
  if (chapters.empty()) {
    eng::Log::Warning("Chapter listesi boş!");
    return;
  }
  currentChapterIndex = std::clamp(chapterIndex, 0, static_cast<int>(chapters.size()) - 1);
  currentLevelIndex = std::clamp(levelIndex, 0, std::max(0, LevelCountOf(Chapter(currentChapterIndex)) - 1));
  SaveProgress();
  SpawnCurrentLevel();
  if (AreaPropSpawner* spawner = areaPropSpawner.get()) spawner->SpawnProps();
  ResetPlayer();
}

void GameManager::InitializeLevel() {
  SpawnCurrentLevel();
  ResetPlayer();
}

// A rebuild of the level with the player back at the start; whatever runs goes on (see the header),
// and the scenery stays as it was, as at a retry.
void GameManager::RestartLevel() {
  SpawnCurrentLevel(true);
  ResetPlayer();
}

void GameManager::CancelFailScreen() {
  StopRoutine(failRoutine_);
  failRoutine_ = {};
}

// ---------------------------------------------------------------- level flow

void GameManager::CancelPendingFlow() {
  ++flowGeneration_;
  CancelFailScreen();
  winSequence_.Kill();
  winSequence_.reset();
  assembleSequence_.Kill();
  assembleSequence_.reset();
}

void GameManager::SyncPhysics() {
  if (auto* world = engine().GetModule<eng::PhysicsWorld>()) world->SyncTransforms();
}

void GameManager::FinishAssembly(bool showGameUI) {
  assembleSequence_.reset();
  if (ShatterSystem* s = shatterSystem.get()) s->object().SetActive(false);
  if (eng::Object* mesh = playerMesh.get()) mesh->SetActive(true);
  SetPlayerPhysicsEnabled(true);
  currentState = GameState::Playing;
  if (showGameUI) ShowGameUI();
}

void GameManager::AssembleThenPlay(bool showGameUI) {
  ShatterSystem* s = shatterSystem.get();
  if (!s) {
    FinishAssembly(showGameUI);
    return;
  }
  eng::Sequence seq = s->Assemble();
  if (!seq.IsActive()) {  // nothing to fly back together
    FinishAssembly(showGameUI);
    return;
  }
  assembleSequence_ = seq;
  seq.OnComplete(this, [this, showGameUI] { FinishAssembly(showGameUI); });
}

void GameManager::StartGame() {
  CancelPendingFlow();
  if (GameUI::UIManager* ui = GameUI::UIManager::Instance()) {
    ui->CloseAllPanels();
    ui->OpenPanel<GameUI::ControlsPanel>();
    ui->OpenPanel<GameUI::InGamePanel>();
  }
  if (AdsController* ads = AdsController::Instance()) ads->ShowBanner();
  if (eng::Animator* intro = chapterIntroAnimator.get(); intro && currentLevelIndex == 0) intro->SetTrigger("Open");
  // A win puts the level after this one in the store without making room there during play.
  eng::KeyValueStore& store = engine().store();
  if (!store.HasKey(SAVE_KEY_CHAPTER) || !store.HasKey(SAVE_KEY_LEVEL))
    StoreProgress(currentChapterIndex, currentLevelIndex);
  SpawnCurrentLevel();
  if (AreaPropSpawner* spawner = areaPropSpawner.get()) spawner->SpawnProps();
  SetPlayerPhysicsEnabled(false);
  ResetPlayer();
  SyncPhysics();
  if (eng::Object* p = player.get())
    if (auto* pc = p->GetComponent<ButtonPlayerController>()) pc->SnapCameraToPlayer();
  if (ShatterSystem* s = shatterSystem.get()) {
    if (eng::Object* mesh = playerMesh.get()) mesh->SetActive(false);
    s->object().SetActive(true);
  }
  AssembleThenPlay(false);
}

void GameManager::ShowGameUI() {
  if (GameUI::UIManager* ui = GameUI::UIManager::Instance()) {
    ui->CloseAllPanels();
    ui->OpenPanel<GameUI::ControlsPanel>();
    ui->OpenPanel<GameUI::InGamePanel>();
  }
  if (AdsController* ads = AdsController::Instance()) ads->ShowBanner();
}

void GameManager::OnPlayerHitObstacle() {
  if (currentState != GameState::Playing) return;
  currentState = GameState::GameOver;
  if (currentLevelFailCount < INT32_MAX) ++currentLevelFailCount;
  if (totalFailCount < INT32_MAX) ++totalFailCount;
  if (GameAudio::SoundManager* sound = GameAudio::SoundManager::Instance()) {
    sound->Stop("Walk");
    sound->PlayOneShot("Fail", 1);
  }
  SetPlayerPhysicsEnabled(false);
  if (eng::Object* mesh = playerMesh.get()) mesh->SetActive(false);
  if (ShatterSystem* s = shatterSystem.get()) {
    s->object().SetActive(true);
    s->Shatter();
  }
  StopRoutine(failRoutine_);
  failRoutine_ = StartRoutine(RespawnAfterShatter());
}

eng::Routine GameManager::RespawnAfterShatter() {
  co_await eng::Wait::Seconds(1.5f);
  failRoutine_ = {};
  if (GameUI::UIManager* ui = GameUI::UIManager::Instance()) {
    ui->ClosePanel<GameUI::ControlsPanel>();
    ui->ClosePanel<GameUI::InGamePanel>();
    ui->OpenPanel<GameUI::LevelFailPanel>();
  }
}

void GameManager::RetryLevel() {
  CancelPendingFlow();
  SetPlayerPhysicsEnabled(false);
  SpawnCurrentLevel(true);
  ResetPlayer();
  SyncPhysics();
  if (eng::Object* p = player.get())
    if (auto* pc = p->GetComponent<ButtonPlayerController>()) pc->SnapCameraToPlayer();
  ShatterSystem* s = shatterSystem.get();
  if (s && s->object().activeSelf()) {
    AssembleThenPlay(true);
    return;
  }
  FinishAssembly(true);
}

void GameManager::OnPlayerWin(eng::Transform& winGate) {
  if (currentState != GameState::Playing) return;
  currentState = GameState::Win;
  if (GameAudio::SoundManager* sound = GameAudio::SoundManager::Instance()) sound->Stop("Walk");
  SetPlayerPhysicsEnabled(false);
  currentLevelFailCount = 0;
  // Passed from this moment: the level after it goes into the store now, to disk at the next build
  // or when the game is left first (see the header).
  if (!chapters.empty()) {
    int chapter = 0, level = 0;
    FollowingLevel(chapter, level);
    StoreProgress(chapter, level);
    levelPassed_ = true;
    winUnsaved_ = true;
  }
  eng::Object* p = player.get();
  if (!p) {
    OnWinAnimationComplete();
    return;
  }
  const float gz = winGate.position().z;
  const float y0 = playerStartPosition.y;
  eng::Ref<WinGate> gate = winGate.object().GetComponent<WinGate>();
  eng::TweenSystem& tw = eng::Tweens();
  eng::Transform& t = p->transform();
  winSequence_ = tw.MakeSequence();
  winSequence_.Append(tw.Move(t, {0, y0, gz}, 0.3f).SetEase(eng::Ease::Linear))
      .Join(tw.Rotate(t, glm::vec3(0), 0.3f, eng::RotateMode::Shortest).SetEase(eng::Ease::OutQuad))
      .Append(tw.Move(t, {0, y0, gz + 3}, 0.5f).SetEase(eng::Ease::Linear))
      .AppendCallback(this, [gate] {
        if (WinGate* g = gate.get()) g->CloseDoors();
      })
      .AppendInterval(0.3f)
      .OnComplete(this, [this] {
        winSequence_.reset();
        OnWinAnimationComplete();
      });
}

void GameManager::OnWinAnimationComplete() {
  const bool isLastLevelInChapter = currentLevelIndex >= GetCurrentChapterLevelCount() - 1;
  const uint32_t generation = flowGeneration_;
  eng::Ref<GameManager> self = this;
  auto continuation = [self, generation, isLastLevelInChapter] {
    GameManager* gm = self.get();
    // A start, retry or return to the menu while the advertisement ran has left this level.
    if (!gm || gm->flowGeneration_ != generation) return;
    if (!isLastLevelInChapter) {
      gm->NextLevel();
      return;
    }
    if (GameUI::UIManager* ui = GameUI::UIManager::Instance()) {
      ui->ClosePanel<GameUI::ControlsPanel>();
      ui->ClosePanel<GameUI::InGamePanel>();
      ui->OpenPanel<GameUI::LevelCompletePanel>();
    }
  };
  if (AdsController* ads = AdsController::Instance()) ads->ShowInterstital(continuation);
  else continuation();
}

void GameManager::NextLevel() {
  if (chapters.empty()) {  // nothing to advance through; start what there is
    eng::Log::Warning("Chapter listesi boş!");
    StartGame();
    return;
  }
  TakeFollowingLevel();
  SaveProgress();
  StartGame();
}

void GameManager::GoToMainMenu() {
  CancelPendingFlow();
  // Back from a passed level (the chapter complete screen's HOME): the menu offers the level after
  // it, as the store already does.
  if (levelPassed_) {
    TakeFollowingLevel();
    WriteUnsavedWin();
  }
  if (ShatterSystem* s = shatterSystem.get()) s->object().SetActive(false);
  if (eng::Object* mesh = playerMesh.get()) mesh->SetActive(true);
  SetPlayerPhysicsEnabled(true);
  ShowMainMenu();
}
