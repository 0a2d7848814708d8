#pragma once
// The game-flow controller of the game scene: progress through chapters and levels, the stored
// progress, the two sound switches, building the current level and resetting the player.
#include <memory>
#include <string>
#include <vector>

#include "GameManager/ChapterData.h"
#include "GameManager/GameState.h"
#include "Player/ShatterSystem.h"
#include "engine/anim/animator.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

class GameManager : public eng::Component {
 public:
  static constexpr const char* SAVE_KEY_CHAPTER = "CurrentChapter";
  static constexpr const char* SAVE_KEY_LEVEL = "CurrentLevel";
  static void Reflect(eng::TypeBuilder<GameManager>& t);

  static GameManager* Instance() { return instance_.get(); }
  GameState CurrentState() const { return currentState; }

  void ApplyAudioSettings();
  int GetCurrentChapterLevelCount() const;
  std::string GetCurrentChapterName() const;
  int GetCurrentChapter() const { return currentChapterIndex; }
  int GetCurrentLevelInChapter() const { return currentLevelIndex; }
  int GetFailCount() const { return currentLevelFailCount; }
  int GetTotalFailCount() const { return totalFailCount; }
  bool IsObstacleLayer(const eng::Object* obj) const;
  bool IsWinLayer(const eng::Object* obj) const;
  void LoadChapterLevel(int chapterIndex, int levelIndex);
  void InitializeLevel();
  void RestartLevel();

  eng::Object* currentLevel() const { return currentLevelInstance.get(); }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void LoadProgress();
  void SaveProgress();
  void SpawnCurrentLevel();
  void ResetPlayer();
  void SetPlayerPhysicsEnabled(bool enabled);
  void ShowMainMenu();
  const ChapterData* Chapter(int index) const;

  static eng::Ref<GameManager> instance_;

  GameState currentState = GameState::Menu;
  // References
  eng::Ref<eng::Object> player;
  glm::vec3 playerStartPosition{0, 0, 0};
  eng::Ref<eng::Object> playerMesh;
  eng::Ref<ShatterSystem> shatterSystem;
  // Chapters
  std::vector<std::shared_ptr<ChapterData>> chapters;
  // Layer Settings
  eng::LayerMask obstacleLayer;
  eng::LayerMask winLayer;
  // Audio
  std::shared_ptr<eng::AudioMixer> audioMixer;
  std::string musicVolumeParam = "MusicVolume";
  std::string sfxVolumeParam = "SFXVolume";
  // Chapter Intro
  eng::Ref<eng::Animator> chapterIntroAnimator;

  int currentChapterIndex = 0;
  int currentLevelIndex = 0;
  eng::Ref<eng::Object> currentLevelInstance;
  int currentLevelFailCount = 0;
  int totalFailCount = 0;
};
