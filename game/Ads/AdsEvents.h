#pragma once
// A holder of five advertising callbacks, each raised only when set. Nothing in the game creates
// one or raises them; it is kept for designers' own wiring.
#include <functional>

class AdsEvents {
 public:
  using OnAdLoadedDelegate = std::function<void()>;
  using OnAdFailedToLoadDelegate = std::function<void()>;
  using OnAdFailedToShowDelegate = std::function<void()>;
  using OnAdClosedDelegate = std::function<void()>;
  using OnUserEarnedRewardDelegate = std::function<void()>;

  OnAdLoadedDelegate OnAdLoadedEvent;
  OnAdFailedToLoadDelegate OnAdFailedToLoadEvent;
  OnAdFailedToShowDelegate OnAdFailedToShowEvent;
  OnAdClosedDelegate OnAdClosedEvent;
  OnUserEarnedRewardDelegate OnUserEarnedRewardEvent;

  void InvokeAdLoaded() { Raise(OnAdLoadedEvent); }
  void InvokeAdFailedToLoad() { Raise(OnAdFailedToLoadEvent); }
  void InvokeAdFailedToShow() { Raise(OnAdFailedToShowEvent); }
  void InvokeAdClosed() { Raise(OnAdClosedEvent); }
  void InvokeUserEarnedReward() { Raise(OnUserEarnedRewardEvent); }

 private:
  static void Raise(const std::function<void()>& f) {
    if (f) f();
  }
};
