/*
 * Connects the buttons of the game's screens to the level flow, the advertisements and the stored
 * settings, and refreshes what those screens show just before they open. A screen with click
 * handlers binds them once in OnCreate, its OnBeforeOpenInternal pulls current values, and a click
 * then closes the screen, opens another through UIManager or calls into GameManager. Chapter
 * captions share one path, SetCaption, which remembers what it last wrote and skips equal work.
 * Managers are looked up at the moment of use, and a missing one means that step is left out. The
 * rewarded screen alone spans frames: a routine polls the controller until the reward is earned.
 */
#include "UISystem/Panels/GamePanels.h"

#include <algorithm>
#include <cmath>


#include "Ads/AdsController.h"
#include "Ads/RewardedController.h"
#include "GameManager/GameManager.h"
#include "UISystem/UIManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/ui/ui_rect.h"

namespace GameUI {

// Formats into out first and then shortens the text in place. With the format Level, backslash, n,
// {0} and chapterIndex 2, the result is Level, a line break and 3.
void LevelCaptionInto(std::string& out, const std::string& format, int chapterIndex) {
  // chapterIndex + 1 without overflow: the last int shows as itself.
  const int shown = chapterIndex < INT32_MAX ? chapterIndex + 1 : chapterIndex;
  eng::FormatTo(out, format, shown);
  // Written "\n" breaks the line: turned in place, so the text keeps its room.
  size_t to = 0;
  // The write position to never runs ahead of the read position i, so no unread character is
  // overwritten. A lone backslash at the very end is copied unchanged, because i + 1 is tested
  // before the next character is read.
  for (size_t i = 0; i < out.size(); ++i, ++to) {
    if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == 'n') {
      out[to] = '\n';
      ++i;
    } else {
      out[to] = out[i];
    }
  }
  // Each replaced pair leaves the text one character shorter; without this cut the old tail would
  // stay visible after it.
  out.resize(to);
}

// Changes only the capacity, not the text. A caption of up to 64 characters then fits without a
// new allocation; a longer one still works and simply grows the string.
void ReserveCaption(eng::UiText* label) {
  if (label) label->text.reserve(64);
}

std::string LevelCaption(const std::string& format, int chapterIndex) {
  std::string out;
  LevelCaptionInto(out, format, chapterIndex);
  return out;
}

namespace {

// Rewrites the label only when the chapter or the format differs from the last caption. Leaving
// early for a missing label or manager does not touch shown, so the next call tries again.
void SetCaption(eng::UiText* label, const std::string& format, LevelCaptionShown& shown) {
  GameManager* gm = GameManager::Instance();
  if (!label || !gm) return;
  const int chapter = gm->GetCurrentChapter();
  // The format is compared too, so a changed levelFormat takes effect even within the same
  // chapter. Text that other code writes to the label is not noticed here: an equal chapter and
  // format still return.
  if (chapter == shown.chapter && format == shown.format) return;
  LevelCaptionInto(label->text, format, chapter);
  shown.chapter = chapter;
  shown.format = format;
}

// The handler is a template argument, so the listener holds the panel alone and fits in place.
template <auto Handler, class P>
void Listen(eng::Ref<eng::UiButton>& button, P* panel) {
  // An unassigned button is skipped, so a scene may leave one out. The listener holds a plain
  // pointer to the panel and must not run once the panel is gone.
  if (eng::UiButton* b = button.get()) b->onClick.AddListener([panel] { (panel->*Handler)(); }, panel);
}

// Opens the screen by its class; without a UIManager the click has no effect.
template <class P>
void OpenScreen() {
  if (UIManager* ui = UIManager::Instance()) ui->OpenPanel<P>();
}

}  // namespace

// ---------------------------------------------------------------- MainPanel

void MainPanel::Reflect(eng::TypeBuilder<MainPanel>& t) {
  t.Base<UIPanel>();
  t.Field("playButton", &MainPanel::playButton);
  t.Field("levelText", &MainPanel::levelText);
  t.Field("levelFormat", &MainPanel::levelFormat);
  t.Field("leaderboardButton", &MainPanel::leaderboardButton);
  t.Method("UpdateLevelText", &MainPanel::UpdateLevelText);
  t.Method("OnPlayButtonClicked", &MainPanel::OnPlayButtonClicked);
  t.Method("OnLeaderboardButtonClicked", &MainPanel::OnLeaderboardButtonClicked);
}

// Listeners are bound at creation and not at each opening, since binding again would make one
// click run its handler several times.
void MainPanel::OnCreate() {
  UIPanel::OnCreate();
  Listen<&MainPanel::OnPlayButtonClicked>(playButton, this);
  Listen<&MainPanel::OnLeaderboardButtonClicked>(leaderboardButton, this);
}

void MainPanel::UpdateLevelText() { SetCaption(levelText.get(), levelFormat, levelShown); }

// The main menu hides the banner that InGamePanel asks for when it opens, so the two calls have to
// stay in step.
void MainPanel::OnBeforeOpenInternal() {
  UpdateLevelText();
  if (AdsController* ads = AdsController::Instance()) ads->HideBanner();
}

void MainPanel::OnPlayButtonClicked() {
  // Without a game manager there is nothing to start.
  if (GameManager* gm = GameManager::Instance()) gm->StartGame();
}

void MainPanel::OnLeaderboardButtonClicked() { eng::Log::Info("Leaderboard button clicked - Not implemented"); }

// ---------------------------------------------------------------- ControlsPanel

void ControlsPanel::Reflect(eng::TypeBuilder<ControlsPanel>& t) {
  t.Base<UIPanel>();
  t.Field("forwardButton", &ControlsPanel::forwardButton);
  t.Field("backwardButton", &ControlsPanel::backwardButton);
  t.Field("leftButton", &ControlsPanel::leftButton);
  t.Field("rightButton", &ControlsPanel::rightButton);
  t.Field("jumpButton", &ControlsPanel::jumpButton);
}

// ---------------------------------------------------------------- InGamePanel

void InGamePanel::Reflect(eng::TypeBuilder<InGamePanel>& t) {
  t.Base<UIPanel>();
  t.Field("settingsButton", &InGamePanel::settingsButton);
  t.Field("skipButton", &InGamePanel::skipButton);
  t.Field("levelText", &InGamePanel::levelText);
  t.Field("levelFormat", &InGamePanel::levelFormat);
  t.Field("levelIndicators", &InGamePanel::levelIndicators);
  t.Field("levelSprite", &InGamePanel::levelSprite);
  t.Field("currentLevelSprite", &InGamePanel::currentLevelSprite);
  t.Method("UpdateLevelText", &InGamePanel::UpdateLevelText);
  t.Method("UpdateLevelIndicators", &InGamePanel::UpdateLevelIndicators);
  t.Method("OnSettingsButtonClicked", &InGamePanel::OnSettingsButtonClicked);
  t.Method("OnSkipButtonClicked", &InGamePanel::OnSkipButtonClicked);
  t.Method("UpdateSkipButton", &InGamePanel::UpdateSkipButton);
}

void InGamePanel::OnCreate() {
  UIPanel::OnCreate();
  Listen<&InGamePanel::OnSettingsButtonClicked>(settingsButton, this);
  Listen<&InGamePanel::OnSkipButtonClicked>(skipButton, this);
}

void InGamePanel::OnBeforeOpenInternal() {
  UpdateLevelText();
  UpdateLevelIndicators();
  UpdateSkipButton();
  if (AdsController* ads = AdsController::Instance()) ads->ShowBanner();
}

void InGamePanel::UpdateLevelText() { SetCaption(levelText.get(), levelFormat, levelShown); }

// Measures the layout as the scene has it. UpdateLevelIndicators later moves these same marks, so
// a second reading would take the shifted positions for the original ones. Five slots at x = -200,
// -100, 0, 100, 200 give centre 0 and step 100.
void InGamePanel::ReadSlotRow() {
  // Read once, before any mark is moved (a panel inactive in its scene is created only inside
  // its first opening, after this has run).
  if (slotRowRead_) return;
  // Set before measuring, so a row without usable slots is not read again either; centre and step
  // then stay 0.
  slotRowRead_ = true;
  float lo = INFINITY, hi = -INFINITY;
  int slots = 0;
  for (auto& ref : levelIndicators)
    if (auto* r = ref ? ref->object().GetComponent<eng::UiRect>() : nullptr) {
      lo = std::fmin(lo, r->anchoredPosition.x);
      hi = std::fmax(hi, r->anchoredPosition.x);
      ++slots;
    }
  // With no slot found, lo and hi are still infinite; such a row, or one with an infinite
  // position, is not used.
  if (slots > 0 && std::isfinite(lo) && std::isfinite(hi)) {
    slotCentre_ = (lo + hi) / 2;
    // The slots span one step fewer than their number, and a single slot gets step 0 instead of a
    // division by zero.
    slotStep_ = slots > 1 ? (hi - lo) / static_cast<float>(slots - 1) : 0;
  }
}

// Shows the first n marks and hides the rest. With n = 3 and c = 1, mark 0 is black, mark 1
// carries the current sprite and mark 2 is white.
void InGamePanel::UpdateLevelIndicators() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  ReadSlotRow();
  const int n = gm->GetCurrentChapterLevelCount();
  const int c = gm->GetCurrentLevelInChapter();
  // Limits the count used for centring to the slots that exist: a chapter of 8 levels on 5 slots
  // is centred as 5, and a negative count becomes 0.
  const int shown = std::clamp(n, 0, static_cast<int>(levelIndicators.size()));
  for (size_t k = 0; k < levelIndicators.size(); ++k) {
    eng::UiImage* mark = levelIndicators[k].get();
    if (!mark) continue;
    const int i = static_cast<int>(k);
    // Compared with n and not with shown; both give the same answer here, because k never reaches
    // past the last slot.
    if (i >= n) {
      mark->object().SetActive(false);
      continue;
    }
    mark->object().SetActive(true);
    mark->sprite = i == c ? currentLevelSprite : levelSprite;
    // The colour is written for every visible mark, so one that was black in an earlier state
    // turns white again.
    mark->color = i < c ? eng::Color{0, 0, 0, 1} : eng::Color{1, 1, 1, 1};
    // Centres the visible marks around slotCentre_. With centre 0, step 100 and 3 shown, the
    // offsets -1, 0 and 1 give x = -100, 0, 100; with 2 shown they are -50 and 50. The halving is
    // done in float, which keeps the half step for even counts.
    if (auto* r = mark->object().GetComponent<eng::UiRect>())
      r->anchoredPosition.x = slotCentre_ + (static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * slotStep_;
  }
}

// Without a game manager the button keeps whatever state it had.
void InGamePanel::UpdateSkipButton() {
  GameManager* gm = GameManager::Instance();
  if (eng::UiButton* b = skipButton.get(); b && gm) b->object().SetActive(gm->CanSkipLevel());
}

void InGamePanel::OnSettingsButtonClicked() { OpenScreen<SettingsPanel>(); }
void InGamePanel::OnSkipButtonClicked() { OpenScreen<RewardedPanel>(); }

// ---------------------------------------------------------------- LevelFailPanel

void LevelFailPanel::Reflect(eng::TypeBuilder<LevelFailPanel>& t) {
  t.Base<UIPanel>();
  t.Field("homeButton", &LevelFailPanel::homeButton);
  t.Field("retryButton", &LevelFailPanel::retryButton);
  t.Field("settingsButton", &LevelFailPanel::settingsButton);
  t.Field("levelText", &LevelFailPanel::levelText);
  t.Field("levelFormat", &LevelFailPanel::levelFormat);
  t.Method("UpdateLevelText", &LevelFailPanel::UpdateLevelText);
  t.Method("OnHomeButtonClicked", &LevelFailPanel::OnHomeButtonClicked);
  t.Method("OnRetryButtonClicked", &LevelFailPanel::OnRetryButtonClicked);
  t.Method("OnSettingsButtonClicked", &LevelFailPanel::OnSettingsButtonClicked);
}

void LevelFailPanel::OnCreate() {
  UIPanel::OnCreate();
  Listen<&LevelFailPanel::OnHomeButtonClicked>(homeButton, this);
  Listen<&LevelFailPanel::OnRetryButtonClicked>(retryButton, this);
  Listen<&LevelFailPanel::OnSettingsButtonClicked>(settingsButton, this);
}

void LevelFailPanel::UpdateLevelText() { SetCaption(levelText.get(), levelFormat, levelShown); }

void LevelFailPanel::OnHomeButtonClicked() {
  Close();
  if (GameManager* gm = GameManager::Instance()) gm->GoToMainMenu();
}

// The modulo test picks the branch: fail count 10 goes through the interstitial, while 11 retries
// at once. Without an ads controller the retry is direct at any count.
void LevelFailPanel::OnRetryButtonClicked() {
  Close();
  GameManager* gm = GameManager::Instance();
  AdsController* ads = AdsController::Instance();
  if (gm && gm->GetTotalFailCount() % 5 == 0 && ads) {
    // The manager is looked up again inside the callback rather than captured, so no pointer from
    // the time of the click is kept until the callback runs.
    ads->ShowInterstital([] {
      if (GameManager* g = GameManager::Instance()) g->RetryLevel();
    });
    // The callback now owns the retry; falling through would start it a second time.
    return;
  }
  if (gm) gm->RetryLevel();
}

void LevelFailPanel::OnSettingsButtonClicked() { OpenScreen<SettingsPanel>(); }

// ---------------------------------------------------------------- LevelCompletePanel

void LevelCompletePanel::Reflect(eng::TypeBuilder<LevelCompletePanel>& t) {
  t.Base<UIPanel>();
  t.Field("homeButton", &LevelCompletePanel::homeButton);
  t.Field("nextButton", &LevelCompletePanel::nextButton);
  t.Field("settingsButton", &LevelCompletePanel::settingsButton);
  t.Field("levelText", &LevelCompletePanel::levelText);
  t.Field("levelFormat", &LevelCompletePanel::levelFormat);
  t.Method("UpdateLevelText", &LevelCompletePanel::UpdateLevelText);
  t.Method("OnHomeButtonClicked", &LevelCompletePanel::OnHomeButtonClicked);
  t.Method("OnNextButtonClicked", &LevelCompletePanel::OnNextButtonClicked);
  t.Method("OnSettingsButtonClicked", &LevelCompletePanel::OnSettingsButtonClicked);
}

void LevelCompletePanel::OnCreate() {
  UIPanel::OnCreate();
  Listen<&LevelCompletePanel::OnHomeButtonClicked>(homeButton, this);
  Listen<&LevelCompletePanel::OnNextButtonClicked>(nextButton, this);
  Listen<&LevelCompletePanel::OnSettingsButtonClicked>(settingsButton, this);
}

void LevelCompletePanel::UpdateLevelText() { SetCaption(levelText.get(), levelFormat, levelShown); }

void LevelCompletePanel::OnHomeButtonClicked() {
  Close();
  if (GameManager* gm = GameManager::Instance()) gm->GoToMainMenu();
}

void LevelCompletePanel::OnNextButtonClicked() {
  Close();
  // Without a game manager there is no next level to go to.
  if (GameManager* gm = GameManager::Instance()) gm->NextLevel();
}

void LevelCompletePanel::OnSettingsButtonClicked() { OpenScreen<SettingsPanel>(); }

// ---------------------------------------------------------------- RewardedPanel

void RewardedPanel::Reflect(eng::TypeBuilder<RewardedPanel>& t) {
  t.Base<UIPanel>();
  t.Field("watchAdButton", &RewardedPanel::watchAdButton);
  t.Field("closeButton", &RewardedPanel::closeButton);
  t.Method("OnWatchAdButtonClicked", &RewardedPanel::OnWatchAdButtonClicked);
  t.Method("OnCloseButtonClicked", &RewardedPanel::OnCloseButtonClicked);
}

void RewardedPanel::OnCreate() {
  UIPanel::OnCreate();
  Listen<&RewardedPanel::OnWatchAdButtonClicked>(watchAdButton, this);
  Listen<&RewardedPanel::OnCloseButtonClicked>(closeButton, this);
}

RewardedController* RewardedPanel::Rewarded() {
  AdsController* ads = AdsController::Instance();
  return ads ? ads->rewardedController.get() : nullptr;
}

// False when the controller is missing, so a true result also proves that
// AdsController::Instance() was not null.
bool RewardedPanel::CanShowRewarded() {
  RewardedController* rc = Rewarded();
  return rc && rc->canShowAds();
}

// Clears the mark of the last reward, without which the watch button would refuse every later
// press. The button's state is a snapshot taken here, which is why the click handler asks
// CanShowRewarded again.
void RewardedPanel::OnBeforeOpenInternal() {
  rewardTaken_ = false;
  if (eng::UiButton* b = watchAdButton.get()) b->interactable = CanShowRewarded();
}

void RewardedPanel::OnWatchAdButtonClicked() {
  // Refused while an advertisement shows (none is ready then) and while an earned reward is being
  // handed over. A wait whose advertisement closed without the reward gives way to the new one,
  // so one reward never advances the game twice.
  if (IsHandingOverReward() || !CanShowRewarded()) {
    eng::Log::Warning("Reklam gösterilemez durumda!");
    return;
  }
  // Ends the older wait first; two running waits could both see the same reward and each call
  // NextLevel.
  StopRoutine(waitRoutine_);
  // The instance needs no null test here, since CanShowRewarded has just returned true through it.
  AdsController::Instance()->ShowRewarded("", 1);
  waitRoutine_ = StartRoutine(WaitForReward());
}

bool RewardedPanel::IsWaitingForReward() const {
  return engine().IsRoutineRunning(waitRoutine_);
}

// Covers two stretches: from the moment the controller reports the reward until the wait reacts,
// and from then until the next opening. A canTakeReward flag without a running wait does not
// count.
bool RewardedPanel::IsHandingOverReward() const {
  RewardedController* rc = Rewarded();
  return rewardTaken_ || (IsWaitingForReward() && rc && rc->canTakeReward);
}

// Polls once per frame and acts one step after it first sees the reward: the flag is read, the
// routine waits for the end of the frame, and only the next pass closes the screen and advances
// the game.
eng::Routine RewardedPanel::WaitForReward() {
  bool earned = false;
  while (true) {
    if (earned) {
      // Set before Close, so a press while the screen is closing is already refused, even after
      // this routine has ended and no longer counts as waiting.
      rewardTaken_ = true;  // until the screen opens again
      Close();
      if (GameManager* gm = GameManager::Instance()) gm->NextLevel();
      co_return;
    }
    RewardedController* rc = Rewarded();
    // Read afresh on each pass, so a controller that is missing now but present later is still
    // picked up.
    earned = rc && rc->canTakeReward;
    // Hands control back once per pass; without it the loop would never leave the frame.
    co_await eng::Wait::EndOfFrame();
  }
}

void RewardedPanel::OnAfterCloseInternal() {
  // Deactivation has stopped the wait; a reward after this does not advance the game.
  waitRoutine_ = {};
}

void RewardedPanel::OnCloseButtonClicked() { Close(); }

// ---------------------------------------------------------------- SettingsPanel

void SettingsPanel::Reflect(eng::TypeBuilder<SettingsPanel>& t) {
  t.Base<UIPanel>();
  t.Field("closeButton", &SettingsPanel::closeButton);
  t.Field("musicButton", &SettingsPanel::musicButton);
  t.Field("musicOffObject", &SettingsPanel::musicOffObject);
  t.Field("sfxButton", &SettingsPanel::sfxButton);
  t.Field("sfxOffObject", &SettingsPanel::sfxOffObject);
  t.Field("restartButton", &SettingsPanel::restartButton);
  t.Field("quitButton", &SettingsPanel::quitButton);
  t.State("isMusicEnabled", &SettingsPanel::isMusicEnabled);
  t.State("isSFXEnabled", &SettingsPanel::isSFXEnabled);
  t.Method("OnCloseButtonClicked", &SettingsPanel::OnCloseButtonClicked);
  t.Method("OnMusicButtonClicked", &SettingsPanel::OnMusicButtonClicked);
  t.Method("OnSFXButtonClicked", &SettingsPanel::OnSFXButtonClicked);
  t.Method("OnRestartButtonClicked", &SettingsPanel::OnRestartButtonClicked);
  t.Method("OnQuitButtonClicked", &SettingsPanel::OnQuitButtonClicked);
}

void SettingsPanel::OnCreate() {
  UIPanel::OnCreate();
  Listen<&SettingsPanel::OnCloseButtonClicked>(closeButton, this);
  Listen<&SettingsPanel::OnMusicButtonClicked>(musicButton, this);
  Listen<&SettingsPanel::OnSFXButtonClicked>(sfxButton, this);
  Listen<&SettingsPanel::OnRestartButtonClicked>(restartButton, this);
  Listen<&SettingsPanel::OnQuitButtonClicked>(quitButton, this);
}

// Missing keys default to 1, so both switches start on. Any stored value other than 1 reads as
// off.
void SettingsPanel::LoadSettings() {
  eng::KeyValueStore& store = engine().store();
  isMusicEnabled = store.GetInt(MUSIC_KEY, 1) == 1;
  isSFXEnabled = store.GetInt(SFX_KEY, 1) == 1;
  UpdateVisuals();
}

// The off objects show the opposite of the flags: music on hides musicOffObject.
void SettingsPanel::UpdateVisuals() {
  if (eng::Object* o = musicOffObject.get()) o->SetActive(!isMusicEnabled);
  if (eng::Object* o = sfxOffObject.get()) o->SetActive(!isSFXEnabled);
}

// Writes and saves the value before the audio settings are applied, so anything that reads the
// store from then on finds the new state. Each click saves at once, not when the screen closes.
static void StoreSwitch(eng::Engine& engine, const char* key, bool on) {
  engine.store().SetInt(key, on ? 1 : 0);
  engine.store().Save();
  if (GameManager* gm = GameManager::Instance()) gm->ApplyAudioSettings();
}

// Flips the flag first, because both the visuals and the stored value are taken from it.
void SettingsPanel::OnMusicButtonClicked() {
  isMusicEnabled = !isMusicEnabled;
  UpdateVisuals();
  StoreSwitch(engine(), MUSIC_KEY, isMusicEnabled);
}

void SettingsPanel::OnSFXButtonClicked() {
  isSFXEnabled = !isSFXEnabled;
  UpdateVisuals();
  StoreSwitch(engine(), SFX_KEY, isSFXEnabled);
}

void SettingsPanel::OnRestartButtonClicked() {
  Close();
  // The restart replaces a fail screen still waiting to open, also while its interstitial shows.
  if (GameManager* gm = GameManager::Instance()) gm->CancelFailScreen();
  if (AdsController* ads = AdsController::Instance()) {
    // Unlike the retry on the fail screen, a restart asks for the interstitial every time,
    // whatever the fail count.
    ads->ShowInterstital([] {
      if (GameManager* g = GameManager::Instance()) g->RetryLevel();
    });
    return;
  }
  // Reached only without an ads controller; the restart then happens directly.
  if (GameManager* gm = GameManager::Instance()) gm->RetryLevel();
}

void SettingsPanel::OnCloseButtonClicked() { Close(); }
void SettingsPanel::OnQuitButtonClicked() { engine().Quit(); }

}  // namespace GameUI
