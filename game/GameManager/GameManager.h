#pragma once
// The game-flow controller of the game scene: progress through chapters and levels, the stored
// progress, the two sound switches, building the current level and resetting the player, and
// the road of one level: start (the pieces assemble, then Playing), fail (the character
// shatters, the fail screen follows 1.5 s later), retry, win (a walk through the gate, then an
// interstitial), advance with the progress stored (wrapping to the first chapter after the last),
// skip and the way back to the menu.
//
// The stored level is built on the first frame, behind the menu. When the game scene is built
// ahead (the loading screen's frames), the manager asks for that level's copy to be built ahead
// too (OnBuiltAhead); the first frame's build then takes it over, with the same result.
//
// Prop areas inside a level's template are scattered whenever that level is built: afresh at a
// start, an advance or a jump to a level, and the same as before at a retry or restart, so the
// scenery stays put while the player tries a level again. The scene's own prop spawner
// (areaPropSpawner) is scattered afresh at every start and jump to a level.
//
// Pending steps never outlive the level they belong to: StartGame, RetryLevel and GoToMainMenu
// cancel the fail screen's wait, the win walk, the continuation that waits for the win's
// interstitial and a running assembly, so none of them acts on a level started later.
// RestartLevel only rebuilds the level and puts the player back at the start: whatever runs goes
// on (an assembly ends in play, a fail wait opens the fail screen, a win goes on to the next
// level), so a restart at any moment ends where the game can be played on. A restart asked for
// from the settings screen (a retry after its interstitial) stops a fail screen that is still
// waiting to open: the retry replaces it.
//
// A won level is passed the moment it is won: the level after it (the next chapter's first after a
// chapter's last, the first chapter's after the last) is put in the store at once, and written out
// at the next build or when the game is left first: paused, out of focus, or ended (quit, a closed
// window, a signal), so no way out loses it. The win's own frame writes no file, so play stays free
// of disk writes and allocations. Leaving for the menu (the chapter complete screen's HOME) takes
// the passed level as the current one, so the menu offers it.
#include <memory>
#include <string>
#include <vector>

#include "GameManager/ChapterData.h"
#include "GameManager/GameState.h"
#include "InstanceSlot.h"
#include "Player/ShatterSystem.h"
#include "Tools/AreaPropSpawner.h"
#include "engine/anim/animator.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/math/random.h"
#include "engine/tween/tween.h"

class GameManager : public eng::Component {
 public:
  static constexpr const char* SAVE_KEY_CHAPTER = "CurrentChapter";
  static constexpr const char* SAVE_KEY_LEVEL = "CurrentLevel";
  static void Reflect(eng::TypeBuilder<GameManager>& t);

  // The live manager, or null: it is never searched for nor made.
  static GameManager* Instance() { return instance_.Held(); }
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
  // Stops a fail screen that is still waiting to open (a restart asked for during the fail wait).
  void CancelFailScreen();

  // ---- level flow
  void StartGame();
  // Fails the level; only while Playing, so several reports in one step count one fail.
  void OnPlayerHitObstacle();
  // Wins the level; only while Playing. winGate is the touched goal object.
  void OnPlayerWin(eng::Transform& winGate);
  void RetryLevel();
  void NextLevel();
  void SkipLevel() { NextLevel(); }
  bool CanSkipLevel() const { return currentLevelFailCount > 2; }
  void GoToMainMenu();

  eng::Object* currentLevel() const { return currentLevelInstance.get(); }

  void OnBuiltAhead() override;
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;
  void OnPause(bool paused) override;
  void OnFocus(bool focused) override;

 private:
  void LoadProgress();
  // The stored chapter and level, held to the chapters and levels there are (with a warning for
  // each held one when `warn`).
  void ReadProgress(int& chapter, int& level, bool warn) const;
  void SaveProgress();
  // Puts the indices in the store's memory (SaveProgress writes it to disk).
  void StoreProgress(int chapter, int level);
  // Writes the passed level of a win that is only in the store's memory yet.
  void WriteUnsavedWin();
  // The chapter and level after the current one; true when that wraps to the first chapter.
  bool FollowingLevel(int& chapter, int& level) const;
  // Makes the following level the current one (logging the wrap after the last chapter).
  void TakeFollowingLevel();
  // keepScenery: the level's prop areas get the scatter of the last fresh build (a retry).
  void SpawnCurrentLevel(bool keepScenery = false);
  void ResetPlayer();
  void SetPlayerPhysicsEnabled(bool enabled);
  void ShowMainMenu();
  const ChapterData* Chapter(int index) const;
  eng::Routine RespawnAfterShatter();
  void OnWinAnimationComplete();
  void ShowGameUI();
  // Physics on, mesh shown, pieces hidden, Playing; then the game screens when asked.
  void FinishAssembly(bool showGameUI);
  // Assembles the pieces, or finishes at once without them.
  void AssembleThenPlay(bool showGameUI);
  // Stops the fail screen's wait, the win walk and its continuation, and a running assembly.
  void CancelPendingFlow();
  void SyncPhysics();

  // One per game scene, gone with it.
  inline static InstanceSlot<GameManager> instance_{{}};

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
  // Environment
  eng::Ref<AreaPropSpawner> areaPropSpawner;

  int currentChapterIndex = 0;
  int currentLevelIndex = 0;
  eng::Ref<eng::Object> currentLevelInstance;
  int currentLevelFailCount = 0;
  int totalFailCount = 0;

  // Pending flow steps, cancelled by CancelPendingFlow.
  eng::RoutineHandle failRoutine_;
  eng::Sequence winSequence_;
  eng::Sequence assembleSequence_;
  // Bumped by CancelPendingFlow: a continuation that finds another value belongs to a level
  // that has been left.
  uint32_t flowGeneration_ = 0;
  // The current level has been won: the store holds the level after it.
  bool levelPassed_ = false;
  // That passed level is in the store's memory but not yet on disk.
  bool winUnsaved_ = false;
  // The random numbers the current level's prop areas were scattered from at its last fresh build.
  eng::Random sceneryRandom_{0};
};
