/*
 * Plays floating reward pop-ups from a pool of fixed size. A reward comes from the manager's event
 * or from Show, and ShowReward takes the front idle pop-up and starts one AnimatePopup routine for
 * it. A pop-up leaves popupPool when it is taken and is listed in running while it animates;
 * Finish brings it back, both after a full animation and when OnDisable cuts one short.
 */
#include "game/CurrencySystem/UI/CurrencyRewardPopup.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/data/clone.h"
#include "engine/math/mathf.h"
#include "game/CurrencySystem/UI/WidgetPlacement.h"

namespace CurrencySystem::UI {

void CurrencyRewardPopup::Reflect(eng::TypeBuilder<CurrencyRewardPopup>& t) {
  t.Menu("Currency System/Currency Reward Popup");
  t.Field("popupContainer", &CurrencyRewardPopup::popupContainer);
  t.Field("amountText", &CurrencyRewardPopup::amountText);
  t.Field("currencyIcon", &CurrencyRewardPopup::currencyIcon);
  t.Field("fadeGroup", &CurrencyRewardPopup::fadeGroup);
  t.Field("moveUpDistance", &CurrencyRewardPopup::moveUpDistance);
  t.Field("fadeInDuration", &CurrencyRewardPopup::fadeInDuration);
  t.Field("displayDuration", &CurrencyRewardPopup::displayDuration);
  t.Field("fadeOutDuration", &CurrencyRewardPopup::fadeOutDuration);
  t.Field("moveCurve", &CurrencyRewardPopup::moveCurve);
  t.Field("poolSize", &CurrencyRewardPopup::poolSize);
  t.Field("popupTemplate", &CurrencyRewardPopup::popupTemplate);
  t.State("popupPool", &CurrencyRewardPopup::popupPool);
}

void CurrencyRewardPopup::OnCreate() {
  instance.Adopt(*this);
  // The pool is built before subscribing, so the first reward already finds idle pop-ups.
  InitializePool();
  if (CurrencyManager* m = CurrencyManager::Instance()) {
    subscribedTo = m;
    subscription = m->OnCurrencyAdded.Subscribe(
        [this](const CurrencyPtr& c, int amount) { OnCurrencyAdded(c, amount); }, this);
  }
}

void CurrencyRewardPopup::OnDisable() {
  StopAllRoutines();
  std::vector<Running> stopped;
  // Finish erases from running, so the loop walks a separate list; otherwise the erase would
  // invalidate both the iteration and the popup reference passed in.
  stopped.swap(running);
  for (const Running& r : stopped) Finish(r.popup, r.start);
}

void CurrencyRewardPopup::Finish(const eng::Ref<eng::Object>& popup, glm::vec3 start) {
  std::erase_if(running, [&](const Running& r) { return r.popup == popup; });
  eng::Object* p = popup.get();
  // A pop-up destroyed in the meantime is dropped here instead of going back to the pool.
  if (!p) return;
  p->SetActive(false);
  // AnimatePopup takes the current position as its start, so without this reset each reuse would
  // begin higher, by 50 units with the default distance.
  MoveWidget(*p, start);
  popupPool.push_back(popup);
}

void CurrencyRewardPopup::OnDestroy() {
  if (CurrencyManager* m = subscribedTo.get()) m->OnCurrencyAdded.Unsubscribe(subscription);
}

void CurrencyRewardPopup::InitializePool() {
  eng::Object* container = popupContainer.get();
  if (!popupTemplate && !container) return;
  for (int i = 0; i < poolSize; ++i) {
    eng::Object* copy = popupTemplate
                            ? eng::Instantiate(engine(), *popupTemplate, {}, {}, &transform())
                            : eng::CloneObject(engine(), *container, &transform());
    if (!copy) break;  // the template failed to build (reported by the loader)
    copy->SetActive(false);
    popupPool.emplace_back(copy);
  }
  // The container serves only as the source of the copies and is not in the pool itself.
  if (container) container->SetActive(false);
}

void CurrencyRewardPopup::Show(const CurrencyPtr& currency, int amount) {
  if (CurrencyRewardPopup* live = instance.Held()) live->ShowReward(currency, amount);
}

void CurrencyRewardPopup::OnCurrencyAdded(const CurrencyPtr& currency, int amount) { ShowReward(currency, amount); }

void CurrencyRewardPopup::ShowReward(const CurrencyPtr& currency, int amount) {
  // Pop-ups destroyed from outside leave the pool for good.
  while (!popupPool.empty() && !popupPool.front()) popupPool.erase(popupPool.begin());
  // With the default timings a pop-up is busy for about 0.3 + 1 + 0.5 = 1.8 s, so of six rewards
  // within that time the pool of five shows the first five.
  if (popupPool.empty()) return;
  eng::Ref<eng::Object> popup = popupPool.front();
  // Taken out before the routine starts, so two rewards in the same frame get different pop-ups.
  popupPool.erase(popupPool.begin());
  StartRoutine(AnimatePopup(popup, currency, amount));
}

eng::Routine CurrencyRewardPopup::AnimatePopup(eng::Ref<eng::Object> popup, CurrencyPtr currency, int amount) {
  // The raw pointer is used only before the first wait. The pop-up may be destroyed during a wait,
  // so later steps go through the Ref and test it again.
  eng::Object* p = popup.get();
  if (!p) co_return;
  p->SetActive(true);
  eng::Ref<eng::UiText> label = p->GetComponentInChildren<eng::UiText>();
  eng::Ref<eng::UiImage> icon;
  if (eng::Transform* iconChild = p->transform().Find("Icon")) icon = iconChild->object().GetComponent<eng::UiImage>();
  eng::Ref<eng::UiOpacityGroup> group = p->GetComponent<eng::UiOpacityGroup>();
  if (!group) group = p->AddComponent<eng::UiOpacityGroup>();
  // A null currency is still shown, with the plain number and a default colour.
  const eng::Color tint = currency ? currency->CurrencyColor() : eng::Color{};
  if (eng::UiText* l = label.get()) {
    l->SetText("+" + (currency ? currency->FormatAmount(amount) : std::to_string(amount)));
    l->color = tint;
  }
  if (eng::UiImage* i = icon.get(); i && currency && currency->Icon()) {
    i->sprite = currency->Icon();
    i->color = tint;
  }
  const glm::vec3 start = p->transform().localPosition();
  // Recorded before the first wait, so OnDisable can find the pop-up and its start at whatever
  // point the animation is stopped.
  running.push_back({popup, start});
  const glm::vec3 end = start + glm::vec3(0, moveUpDistance, 0);
  // With moveUpDistance 50 the fade-in covers the first 15 units and the fade-out the other 35.
  const glm::vec3 mid = start + 0.3f * (end - start);
  auto eased = [this](float progress) {
    // Each of the two legs runs through the whole curve. The limit keeps a pop-up from
    // overshooting the end of its leg, and a result that is not a number places it at that end.
    const float e = moveCurve.Evaluate(eng::Clamp01(progress));
    return std::isnan(e) ? 1.f : eng::Clamp01(e);
  };

  // Fade in while rising to mid.
  for (float timer = 0; timer < fadeInDuration;) {
    // Time is added first, so the first frame already shows some progress. A duration of 0 or less
    // skips the loop, so the division below never sees zero.
    timer += eng::Time().deltaTime;
    const float progress = timer / fadeInDuration;
    if (!popup || !group) co_return;
    group->alpha = eng::Clamp01(progress);
    MoveWidget(*popup, start + (mid - start) * eased(progress));
    co_await eng::Wait::NextFrame();
  }
  co_await eng::Wait::Seconds(displayDuration > 0 ? displayDuration : 0.f);
  if (!popup || !group) co_return;

  // Fade out while rising the rest of the way.
  const glm::vec3 from = popup->transform().localPosition();
  for (float timer = 0; timer < fadeOutDuration;) {
    timer += eng::Time().deltaTime;
    const float progress = timer / fadeOutDuration;
    if (!popup || !group) co_return;
    group->alpha = 1 - eng::Clamp01(progress);
    // The leg starts where the pop-up is now; if the fade-in was skipped, that is start, and this
    // leg covers the whole distance.
    MoveWidget(*popup, from + (end - from) * eased(progress));
    co_await eng::Wait::NextFrame();
  }
  Finish(popup, start);
}

}  // namespace CurrencySystem::UI
