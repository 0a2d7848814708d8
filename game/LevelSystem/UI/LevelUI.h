#pragma once
// The on-screen display of the level manager: level, XP and percent texts, an XP fill bar, a
// level-up panel that pops in and hides itself, the reward lines of the last level-up, and a
// floating pop-up for each XP gain. It listens to the manager's designer-wired events; the manager
// also calls AnimateXPGain and AnimateLevelUp directly. The last HUD created is Instance() (null
// once it is being destroyed).
//
// Texts: "Level {0}", "{0} / {1}" (XP and the requirement), "{0}%" (rounded, ties to even),
// "LEVEL UP!\nLevel {0}", "+{0} XP" on a pop-up, "{0}: {1} {2}" (type, amount, id) on a reward line.
// Every progress report refreshes the level and XP texts too, so they follow SetLevel and
// ResetProgress and show the clamped XP at the maximum level.
//
// Templates come from the editor: a pop-up needs a text label and a layout rectangle (an opacity
// group is added when it has none); a reward line needs a text label.
#include <memory>

#include "InstanceSlot.h"
#include "LevelSystem/Core/LevelManager.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/data/loader.h"
#include "engine/math/ease.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace LevelSystem::Core {

class LevelUI : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LevelUI>& t);

  static LevelUI* Instance() { return _instance.Held(); }

  // Refreshes the texts and sets the bar at once. Nothing without a manager.
  void UpdateUI();
  // A pop-up "+amount XP" under popupContainer that rises and fades, then is destroyed.
  void AnimateXPGain(int amount);
  // Shows the level-up panel (scale 0 to 1.2 to 1 with a small rotation punch) and hides it
  // levelUpPanelDuration game seconds after the latest call (scale to 0, then inactive). A call
  // cuts short a hide that is under way.
  void AnimateLevelUp(int newLevel);

  // ---- designer settings
  // UI References
  eng::Ref<eng::UiText> levelText;
  eng::Ref<eng::UiText> xpText;
  eng::Ref<eng::UiImage> xpFillBar;
  eng::Ref<eng::UiText> progressPercentText;
  // Level Up Panel
  eng::Ref<eng::Object> levelUpPanel;
  eng::Ref<eng::UiText> levelUpText;
  eng::Ref<eng::Object> rewardsContainer;
  std::shared_ptr<eng::Template> rewardItemTemplate;
  // XP Popup
  std::shared_ptr<eng::Template> xpPopupTemplate;
  eng::Ref<eng::Object> popupContainer;
  // Animation Settings
  float fillAnimationDuration = 0.5f;
  eng::Ease fillEase = eng::Ease::OutQuad;
  float levelUpPanelDuration = 3;
  float popupRiseHeight = 50;
  float popupDuration = 1;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void UpdateTexts(LevelManager& m);
  void UpdateXPBar(float fillAmount, bool animate = true);
  void SetPercent(float progress);
  eng::Routine HideLevelUpPanel();
  void HandleLevelUp(int level);
  void HandleXPGained(int amount);
  void HandleProgressUpdate(float progress);
  void HandleRewardsEarned(const LevelManager::RewardList& rewards);

  inline static InstanceSlot<LevelUI> _instance{{.newestWins = true}};

  eng::Ref<LevelManager> levelManager;
  eng::RoutineHandle hideLevelUpRoutine;
  eng::Sequence currentFillSequence;
  eng::Tween hideTween;  // the running scale-out of the panel
  eng::EventToken levelUpToken, xpGainedToken, progressToken, rewardsToken;
};

}  // namespace LevelSystem::Core
