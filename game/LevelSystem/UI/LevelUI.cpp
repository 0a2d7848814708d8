/*
 * Turns the level manager's events into HUD changes. On the first frame four listeners are
 * attached: level-ups and XP gains redraw the texts and bar at once, progress reports redraw the
 * texts and ease the bar, and reward reports rebuild the list of lines. UpdateUI works out the
 * bar's fraction with ProgressOf, while a progress report brings its own. The level-up panel runs
 * through AnimateLevelUp and then the HideLevelUpPanel routine, which share hideLevelUpRoutine and
 * hideTween so that a new level-up can restart the countdown. A missing reference just leaves out
 * its part of the display.
 */
#include "LevelSystem/UI/LevelUI.h"

#include "LevelSystem/Core/LevelMath.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/math/mathf.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tweens.h"

namespace LevelSystem::Core {

namespace {

std::string RewardTypeName(RewardData::RewardType type) {
  // Searches the engine's name table for the enum; a value without an entry is shown as its
  // number, so the reward line still says something.
  for (auto& [value, name] : eng::EnumNames<RewardData::RewardType>::values)
    if (value == type) return name;
  return std::to_string(static_cast<int>(type));
}

}  // namespace

void LevelUI::Reflect(eng::TypeBuilder<LevelUI>& t) {
  t.Menu("Level System/Level UI");
  t.Field("levelText", &LevelUI::levelText);
  t.Field("xpText", &LevelUI::xpText);
  t.Field("xpFillBar", &LevelUI::xpFillBar);
  t.Field("progressPercentText", &LevelUI::progressPercentText);
  t.Field("levelUpPanel", &LevelUI::levelUpPanel);
  t.Field("levelUpText", &LevelUI::levelUpText);
  t.Field("rewardsContainer", &LevelUI::rewardsContainer);
  t.Field("rewardItemTemplate", &LevelUI::rewardItemTemplate);
  t.Field("xpPopupTemplate", &LevelUI::xpPopupTemplate);
  t.Field("popupContainer", &LevelUI::popupContainer);
  t.Field("fillAnimationDuration", &LevelUI::fillAnimationDuration);
  t.Field("fillEase", &LevelUI::fillEase);
  t.Field("levelUpPanelDuration", &LevelUI::levelUpPanelDuration);
  t.Field("popupRiseHeight", &LevelUI::popupRiseHeight);
  t.Field("popupDuration", &LevelUI::popupDuration);
  t.State("levelManager", &LevelUI::levelManager);
  t.Method("UpdateUI", &LevelUI::UpdateUI);
  t.Method("AnimateXPGain", &LevelUI::AnimateXPGain);
  t.Method("AnimateLevelUp", &LevelUI::AnimateLevelUp);
}

// ---------------------------------------------------------------- lifecycle

void LevelUI::OnCreate() {
  _instance.Adopt(*this);
  // Looked up once: no later step here fetches it again, so a null result means that no listeners
  // are attached and UpdateUI returns early.
  levelManager = LevelManager::Instance();
  if (eng::Object* panel = levelUpPanel.get()) panel->SetActive(false);
}

void LevelUI::OnFirstFrame() {
  if (LevelManager* m = levelManager.get()) {
    levelUpToken = m->OnLevelUp.AddListener([this](int l) { HandleLevelUp(l); }, this);
    xpGainedToken = m->OnXPGained.AddListener([this](int a) { HandleXPGained(a); }, this);
    progressToken = m->OnProgressUpdate.AddListener([this](float p) { HandleProgressUpdate(p); }, this);
    rewardsToken = m->OnRewardsEarned.AddListener(
        [this](const LevelManager::RewardList& r) { HandleRewardsEarned(r); }, this);
  }
  UpdateUI();
}

void LevelUI::OnDestroy() {
  // The listeners capture a raw this, so they must come off before the component goes. If the
  // manager went first, there is nothing to detach from.
  if (LevelManager* m = levelManager.get()) {
    m->OnLevelUp.RemoveListener(levelUpToken);
    m->OnXPGained.RemoveListener(xpGainedToken);
    m->OnProgressUpdate.RemoveListener(progressToken);
    m->OnRewardsEarned.RemoveListener(rewardsToken);
  }
  // The sequence writes to the bar, a separate object that can outlive this component.
  currentFillSequence.Kill(false);
}

// ---------------------------------------------------------------- display

void LevelUI::UpdateTexts(LevelManager& m) {
  if (eng::UiText* t = levelText.get()) t->SetText(eng::Format("Level {0}", m.CurrentLevel()));
  if (eng::UiText* t = xpText.get()) t->SetText(eng::Format("{0} / {1}", m.CurrentXP(), m.CurrentLevelRequiredXP()));
}

void LevelUI::SetPercent(float progress) {
  // A progress of 0.125 becomes 12.5, and the tie goes to the even 12, shown as "12%".
  if (eng::UiText* t = progressPercentText.get()) t->SetText(eng::Format("{0}%", eng::RoundToInt(progress * 100.f)));
}

void LevelUI::UpdateUI() {
  LevelManager* m = levelManager.get();
  if (!m) return;
  UpdateTexts(*m);
  const float progress = ProgressOf(m->CurrentXP(), m->CurrentLevelRequiredXP());
  SetPercent(progress);
  UpdateXPBar(progress, false);
}

void LevelUI::UpdateXPBar(float fillAmount, bool animate) {
  eng::UiImage* bar = xpFillBar.get();
  if (!bar) return;
  if (!animate) {
    bar->fillAmount = fillAmount;
    return;
  }
  // The running sequence is ended first, otherwise two tweens would write fillAmount at the same
  // time.
  currentFillSequence.Kill(false);
  currentFillSequence = eng::Tweens().MakeSequence();
  currentFillSequence.Append(eng::TweenFillAmount(*bar, fillAmount, fillAnimationDuration).SetEase(fillEase));
}

// ---------------------------------------------------------------- handlers

void LevelUI::HandleLevelUp(int level) {
  UpdateUI();
  AnimateLevelUp(level);
}

void LevelUI::HandleXPGained(int) { UpdateUI(); }

void LevelUI::HandleProgressUpdate(float progress) {
  if (LevelManager* m = levelManager.get()) UpdateTexts(*m);
  UpdateXPBar(progress, true);
  SetPercent(progress);
}

void LevelUI::HandleRewardsEarned(const LevelManager::RewardList& rewards) {
  eng::Object* container = rewardsContainer.get();
  // Without a container or template the method stops before clearing anything. An empty reward
  // list, by contrast, still removes the old lines.
  if (!container || !rewardItemTemplate) return;
  eng::Transform& parent = container->transform();
  // Removal takes effect at the end of the frame: the old lines still count below.
  for (int i = 0; i < parent.childCount(); ++i) engine().Destroy(&parent.GetChild(i)->object());
  for (const RewardData& reward : rewards) {
    eng::Object* line = eng::Instantiate(engine(), *rewardItemTemplate, std::nullopt, std::nullopt, &parent);
    if (!line) continue;
    if (eng::UiText* text = line->GetComponentInChildren<eng::UiText>())
      text->SetText(eng::Format("{0}: {1} {2}", RewardTypeName(reward.type), reward.amount, reward.rewardId));
    line->transform().SetLocalScale(glm::vec3(0));
    // The delay grows with the child count, which includes the new line: with none left from
    // before, lines start after 0.1, 0.2 and 0.3 s; with two old ones, after 0.3, 0.4 and 0.5 s.
    eng::Tweens()
        .Scale(line->transform(), 1.f, 0.3f)
        .SetEase(eng::Ease::OutBack)
        .SetDelay(0.1f * static_cast<float>(parent.childCount()));
  }
}

// ---------------------------------------------------------------- animations

void LevelUI::AnimateXPGain(int amount) {
  eng::Object* container = popupContainer.get();
  if (!xpPopupTemplate || !container) return;
  eng::Object* popup =
      eng::Instantiate(engine(), *xpPopupTemplate, std::nullopt, std::nullopt, &container->transform());
  if (!popup) return;
  if (eng::UiText* text = popup->GetComponentInChildren<eng::UiText>())
    text->SetText(eng::Format("+{0} XP", amount));
  eng::UiRect* rect = popup->GetComponent<eng::UiRect>();
  if (!rect) return;
  eng::UiOpacityGroup* group = popup->GetComponent<eng::UiOpacityGroup>();
  if (!group) group = popup->AddComponent<eng::UiOpacityGroup>();
  // The fade waits out the first half and fills the second: with popupDuration 1 it starts at 0.5
  // s and ends at 1 s, together with the rise.
  const float half = popupDuration * 0.5f;
  // The callback holds a Ref, not the raw pointer, because the pop-up can be destroyed by
  // something else while the tween runs.
  eng::Ref<eng::Object> copy = popup;
  eng::Tweens()
      .MakeSequence()
      .Append(eng::TweenAnchoredPosition(*rect, rect->anchoredPosition + glm::vec2(0, popupRiseHeight), popupDuration)
                  .SetEase(eng::Ease::OutQuad))
      .Join(eng::TweenGroupAlpha(*group, 0.f, half).SetDelay(half))
      .OnComplete([copy] {
        if (eng::Object* o = copy.get()) o->engine().Destroy(o);
      });
}

void LevelUI::AnimateLevelUp(int newLevel) {
  eng::Object* panel = levelUpPanel.get();
  if (!panel) return;
  if (eng::UiText* t = levelUpText.get()) t->SetText(eng::Format("LEVEL UP!\nLevel {0}", newLevel));
  // A scale-out under way would deactivate the panel just shown.
  hideTween.Kill(false);
  panel->SetActive(true);
  eng::Transform& tr = panel->transform();
  tr.SetLocalScale(glm::vec3(0));
  eng::TweenSystem& tweens = eng::Tweens();
  tweens.MakeSequence()
      .Append(tweens.Scale(tr, 1.2f, 0.3f).SetEase(eng::Ease::OutBack))
      .Append(tweens.Scale(tr, 1.f, 0.2f).SetEase(eng::Ease::OutQuad))
      .Join(tweens.PunchRotation(tr, glm::vec3(0, 0, 10), 0.5f, 10, 0.5f));
  // Only the latest countdown may run; an older one would hide the panel too early for the new
  // level.
  if (hideLevelUpRoutine) StopRoutine(hideLevelUpRoutine);
  hideLevelUpRoutine = StartRoutine(HideLevelUpPanel());
}

eng::Routine LevelUI::HideLevelUpPanel() {
  co_await eng::Wait::Seconds(levelUpPanelDuration);
  // Fetched after the wait, since the panel may have been destroyed during it.
  eng::Object* panel = levelUpPanel.get();
  if (!panel) co_return;
  eng::Ref<eng::Object> ref = panel;
  // Kept in hideTween so that AnimateLevelUp can stop it. With the default 3 s wait, the panel
  // turns inactive about 3.3 s after the call.
  hideTween = eng::Tweens().Scale(panel->transform(), 0.f, 0.3f).SetEase(eng::Ease::InBack).OnComplete([ref] {
    if (eng::Object* o = ref.get()) o->SetActive(false);
  });
}

}  // namespace LevelSystem::Core
