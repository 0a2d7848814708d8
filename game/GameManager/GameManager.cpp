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

eng::Ref<GameManager> GameManager::instance_;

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

void GameManager::OnCreate() {
  if (instance_ && instance_.get() != this) {
    engine().Destroy(&object());
    return;
  }
  instance_ = this;
}

void GameManager::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void GameManager::OnFirstFrame() {
  if (instance_.get() != this) return;  // a second copy on its way out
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

void GameManager::LoadProgress() {
  eng::KeyValueStore& store = engine().store();
  currentChapterIndex = store.GetInt(SAVE_KEY_CHAPTER, 0);
  currentLevelIndex = store.GetInt(SAVE_KEY_LEVEL, 0);
  if (chapters.empty()) return;
  // Stored indices outside the chapters and levels there are now are held to the nearest one.
  auto hold = [&](int& index, int last, const char* key) {
    const int held = std::clamp(index, 0, last);
    if (held != index)
      eng::Log::Warning(eng::Format("GameManager: stored \"{0}\" {1} is outside 0..{2}; using {3}", key, index, last,
                                    held));
    index = held;
  };
  hold(currentChapterIndex, static_cast<int>(chapters.size()) - 1, SAVE_KEY_CHAPTER);
  hold(currentLevelIndex, std::max(0, LevelCountOf(Chapter(currentChapterIndex)) - 1), SAVE_KEY_LEVEL);
}

void GameManager::SaveProgress() {
  eng::KeyValueStore& store = engine().store();
  store.SetInt(SAVE_KEY_CHAPTER, currentChapterIndex);
  store.SetInt(SAVE_KEY_LEVEL, currentLevelIndex);
  store.Save();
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

// The same way back into the level as a retry, whatever the moment: every way out of a level
// ends with the level rebuilt, the character assembled and the game Playing.
void GameManager::RestartLevel() {
  RetryLevel();
}

// ---------------------------------------------------------------- level flow

void GameManager::CancelPendingFlow() {
  ++flowGeneration_;
  StopRoutine(failRoutine_);
  failRoutine_ = {};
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
  int level = currentLevelIndex < INT32_MAX ? currentLevelIndex + 1 : currentLevelIndex;
  int chapter = currentChapterIndex;
  if (level >= GetCurrentChapterLevelCount()) {
    chapter = currentChapterIndex < INT32_MAX ? currentChapterIndex + 1 : currentChapterIndex;
    if (chapter >= static_cast<int>(chapters.size()) || chapter < 0) {
      eng::Log::Info("Tüm chapter'lar bitti! Başa dönülüyor.");
      chapter = 0;
    }
    level = 0;
  }
  currentChapterIndex = chapter;
  currentLevelIndex = level;
  SaveProgress();
  StartGame();
}

void GameManager::GoToMainMenu() {
  CancelPendingFlow();
  if (ShatterSystem* s = shatterSystem.get()) s->object().SetActive(false);
  if (eng::Object* mesh = playerMesh.get()) mesh->SetActive(true);
  SetPlayerPhysicsEnabled(true);
  ShowMainMenu();
}
