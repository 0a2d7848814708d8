#pragma once
// The game's screens. Each is a panel that the game manager or another screen opens through
// UIManager by class; their buttons call into the level flow of GameManager and the
// advertising facade, both tested for absence before use.
//
//   MainPanel           the main menu: play, the chapter caption, a leaderboard stub
//   ControlsPanel       the on-screen steering buttons the player controller binds to
//   InGamePanel         shown over a running level: caption, level marks, settings, skip
//   LevelFailPanel      after a fail: retry (an interstitial first on every fifth fail of the
//                       run), home, settings
//   LevelCompletePanel  after a chapter's last level: next, home, settings
//   RewardedPanel       the skip offer: a rewarded advertisement, then the next level
//   SettingsPanel       music and effects switches (stored as "MusicEnabled" / "SFXEnabled"),
//                       restart through an interstitial request, quit
//
// Contents (captions, marks, the skip button, the switches, the watch button's state) are
// refreshed only when a screen opens.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UISystem/UIPanel.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_text.h"

class RewardedController;

namespace GameUI {

// The caption of a screen: `format` with {0} = chapter index + 1, where the two characters
// backslash and "n" become a line break. Used by every screen that shows the chapter.
std::string LevelCaption(const std::string& format, int chapterIndex);
// The same into `out`, which keeps its room.
void LevelCaptionInto(std::string& out, const std::string& format, int chapterIndex);

// Room in a level label for any caption a chapter gives, made when its screen registers.
void ReserveCaption(eng::UiText* label);

// What a panel's level label was last given, so that opening the panel again for the same
// chapter does not make the caption again.
struct LevelCaptionShown {
  int chapter = INT32_MIN;
  std::string format;
};

class MainPanel : public UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<MainPanel>& t);
  // Sets the caption from the game manager's chapter; without a label or manager nothing.
  void UpdateLevelText();
  void OnRegistered() override { ReserveCaption(levelText.get()); }
  void OnPlayButtonClicked();
  void OnLeaderboardButtonClicked();

  // Main Panel References
  eng::Ref<eng::UiButton> playButton;
  eng::Ref<eng::UiText> levelText;
  std::string levelFormat = "Level {0}";  // {0} = Chapter
  LevelCaptionShown levelShown;
  eng::Ref<eng::UiButton> leaderboardButton;

 protected:
  void OnCreate() override;
  void OnBeforeOpenInternal() override;
};

class ControlsPanel : public UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<ControlsPanel>& t);
  eng::UiButton* ForwardButton() const { return forwardButton.get(); }
  eng::UiButton* BackwardButton() const { return backwardButton.get(); }
  eng::UiButton* LeftButton() const { return leftButton.get(); }
  eng::UiButton* RightButton() const { return rightButton.get(); }
  eng::UiButton* JumpButton() const { return jumpButton.get(); }

  // Controls Panel References
  eng::Ref<eng::UiButton> forwardButton, backwardButton, leftButton, rightButton, jumpButton;
};

class InGamePanel : public UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<InGamePanel>& t);
  void UpdateLevelText();
  void OnRegistered() override { ReserveCaption(levelText.get()); }
  // One mark per level of the chapter: passed levels black with levelSprite, the current one
  // white with currentLevelSprite, later ones white with levelSprite; slots past the chapter's
  // level count hidden. The marks shown are spaced as the slots are and centred where the row
  // of all slots is centred, so a chapter's marks sit under the caption whatever their number.
  // Without a game manager nothing.
  void UpdateLevelIndicators();
  // The skip button shows exactly while the game manager allows a skip.
  void UpdateSkipButton();
  void OnSettingsButtonClicked();
  void OnSkipButtonClicked();

  // In Game Panel References
  eng::Ref<eng::UiButton> settingsButton;
  eng::Ref<eng::UiButton> skipButton;
  // Level Text
  eng::Ref<eng::UiText> levelText;
  std::string levelFormat = "Level {0}";  // {0} = Chapter
  LevelCaptionShown levelShown;
  // Level Indicators
  std::vector<eng::Ref<eng::UiImage>> levelIndicators;
  std::shared_ptr<eng::UiSprite> levelSprite;
  std::shared_ptr<eng::UiSprite> currentLevelSprite;

 protected:
  void OnCreate() override;
  void OnBeforeOpenInternal() override;

 private:
  // The row of slots as the scene lays it out: the middle of the slots' x positions, and the
  // step between neighbours.
  void ReadSlotRow();
  float slotCentre_ = 0, slotStep_ = 0;
  bool slotRowRead_ = false;
};

class LevelFailPanel : public UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<LevelFailPanel>& t);
  void UpdateLevelText();
  void OnRegistered() override { ReserveCaption(levelText.get()); }
  void OnHomeButtonClicked();
  void OnRetryButtonClicked();
  void OnSettingsButtonClicked();

  // Level Fail Panel References
  eng::Ref<eng::UiButton> homeButton, retryButton, settingsButton;
  // Level Text
  eng::Ref<eng::UiText> levelText;
  std::string levelFormat = "Level {0}";  // {0} = Chapter
  LevelCaptionShown levelShown;

 protected:
  void OnCreate() override;
  void OnBeforeOpenInternal() override { UpdateLevelText(); }
};

class LevelCompletePanel : public UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<LevelCompletePanel>& t);
  void UpdateLevelText();
  void OnRegistered() override { ReserveCaption(levelText.get()); }
  void OnHomeButtonClicked();
  void OnNextButtonClicked();
  void OnSettingsButtonClicked();

  // Level Complete Panel References
  eng::Ref<eng::UiButton> homeButton, nextButton, settingsButton;
  // Level Text
  eng::Ref<eng::UiText> levelText;
  std::string levelFormat = "Level {0}";  // {0} = Chapter
  LevelCaptionShown levelShown;

 protected:
  void OnCreate() override;
  void OnBeforeOpenInternal() override { UpdateLevelText(); }
};

// The watch button shows a rewarded advertisement whenever one is ready: after one was closed
// without the reward, the next press shows the next advertisement and its wait replaces the old
// one. A press is refused (warning "Reklam gösterilemez durumda!") while no advertisement is ready
// (one is showing, or none has loaded) and while an earned reward is being handed over, so one
// reward never advances the game twice.
class RewardedPanel : public UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<RewardedPanel>& t);
  void OnWatchAdButtonClicked();
  void OnCloseButtonClicked();
  bool IsWaitingForReward() const;

  // Rewarded Panel References
  eng::Ref<eng::UiButton> watchAdButton, closeButton;

 protected:
  void OnCreate() override;
  void OnBeforeOpenInternal() override;
  void OnAfterCloseInternal() override;

 private:
  static RewardedController* Rewarded();  // the facade's rewarded controller, or null
  static bool CanShowRewarded();
  // The reward a wait waits for has been earned: the screen is closing or closes at the wait's
  // next step.
  bool IsHandingOverReward() const;
  eng::Routine WaitForReward();
  eng::RoutineHandle waitRoutine_;
  bool rewardTaken_ = false;  // a wait took the reward; cleared when the screen opens again
};

class SettingsPanel : public UIPanel {
 public:
  static constexpr const char* MUSIC_KEY = "MusicEnabled";
  static constexpr const char* SFX_KEY = "SFXEnabled";
  static void Reflect(eng::TypeBuilder<SettingsPanel>& t);
  void LoadSettings();
  void UpdateVisuals();
  void OnCloseButtonClicked();
  void OnMusicButtonClicked();
  void OnSFXButtonClicked();
  void OnRestartButtonClicked();
  void OnQuitButtonClicked();
  bool IsMusicEnabled() const { return isMusicEnabled; }
  bool IsSFXEnabled() const { return isSFXEnabled; }

  // Settings Panel References
  eng::Ref<eng::UiButton> closeButton, musicButton;
  eng::Ref<eng::Object> musicOffObject;
  eng::Ref<eng::UiButton> sfxButton;
  eng::Ref<eng::Object> sfxOffObject;
  eng::Ref<eng::UiButton> restartButton, quitButton;

 protected:
  void OnCreate() override;
  void OnBeforeOpenInternal() override { LoadSettings(); }

 private:
  bool isMusicEnabled = true;
  bool isSFXEnabled = true;
};

}  // namespace GameUI
