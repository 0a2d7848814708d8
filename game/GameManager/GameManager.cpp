#include "GameManager/GameManager.h"

#include <algorithm>

#include "Player/ButtonPlayerController.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/loader.h"
#include "engine/data/store.h"
#include "engine/physics/collider.h"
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
  t.State("CurrentState", &GameManager::currentState);
  t.State("currentChapterIndex", &GameManager::currentChapterIndex);
  t.State("currentLevelIndex", &GameManager::currentLevelIndex);
  t.State("currentLevelInstance", &GameManager::currentLevelInstance);
  t.State("currentLevelFailCount", &GameManager::currentLevelFailCount);
  t.State("totalFailCount", &GameManager::totalFailCount);
  t.Method("ApplyAudioSettings", &GameManager::ApplyAudioSettings);
  t.Method("InitializeLevel", &GameManager::InitializeLevel);
  t.Method("RestartLevel", &GameManager::RestartLevel);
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
  currentChapterIndex = std::clamp(currentChapterIndex, 0, static_cast<int>(chapters.size()) - 1);
  currentLevelIndex =
      std::clamp(currentLevelIndex, 0, std::max(0, LevelCountOf(Chapter(currentChapterIndex)) - 1));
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

void GameManager::SpawnCurrentLevel() {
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

void GameManager::ShowMainMenu() { currentState = GameState::Menu; }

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
  ResetPlayer();
}

void GameManager::InitializeLevel() {
  SpawnCurrentLevel();
  ResetPlayer();
}

void GameManager::RestartLevel() {
  SpawnCurrentLevel();
  ResetPlayer();
}
