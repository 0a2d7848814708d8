#pragma once
// The settings record of the stand-in advertising network: how each format behaves (so that tests
// and demos can script every path), the ad unit identifiers and the test-device identifier.
//
// File (assets/settings/ads.json), every key optional:
//   {"type": "AdNetworkSettings",
//    "initSeconds": 0.2,
//    "testDeviceId": "...",
//    "bannerUnit": {"android": "...", "ios": "..."}, "interstitialUnit": {...}, "rewardedUnit": {...},
//    "banner": <behaviour>, "interstitial": <behaviour>, "rewarded": <behaviour>}
// Behaviour of one format:
//   {"fill": 1,                    chance (0..1) that a load fills once loadScript is used up
//    "loadSeconds": 0.5,           real seconds from a load request to its result
//    "loadScript": ["Error", "Fill", "Empty", "Lost"],  results of the first loads, in order
//    "errorMessage": "No fill",    message of a failed load
//    "show": "Watch",              what happens to a shown advertisement once showScript is used up
//    "showScript": ["FailToShow"], the same for the first advertisements filled, in order
//    "showSeconds": 3,             how long a viewer without a user keeps an advertisement up
//    "hangSeconds": 45,            how long a hanging advertisement stays up before it closes
//    "rewardSeconds": 5,           rewarded: the countdown after which the reward is earned
//    "rewardType": "coins", "rewardAmount": 1}
// Load results: Fill (an advertisement), Error (an error with errorMessage), Empty (neither; a
// banner reports it as a failure with an empty message), Lost (no result ever comes). A load fails with a
// network error, whatever the script says and without using it up, while the internet is not reachable. Show
// results, fixed for each advertisement when it is filled:
//   Watch       the viewer watches it to the end (rewarded: the reward is earned) and closes it;
//   CloseEarly  the viewer closes it early (rewarded: before the countdown ends, no reward);
//   FailToShow  showing fails (the failed-to-show event);
//   Hang        it stays up hangSeconds (the close button is held back as long), then closes;
//   Expired     its can-show test answers false.
// Times are real (unscaled) seconds: the network runs whatever the game's time scale.
#include <string>
#include <vector>

#include "engine/ads/ad_types.h"
#include "engine/core/registry.h"

namespace eng {

enum class AdLoadOutcome { Fill, Error, Empty, Lost };
enum class AdShowOutcome { Watch, CloseEarly, FailToShow, Hang, Expired };

}  // namespace eng

ENG_ENUM(eng::AdLoadOutcome, {eng::AdLoadOutcome::Fill, "Fill"}, {eng::AdLoadOutcome::Error, "Error"},
         {eng::AdLoadOutcome::Empty, "Empty"}, {eng::AdLoadOutcome::Lost, "Lost"});
ENG_ENUM(eng::AdShowOutcome, {eng::AdShowOutcome::Watch, "Watch"},
         {eng::AdShowOutcome::CloseEarly, "CloseEarly"}, {eng::AdShowOutcome::FailToShow, "FailToShow"},
         {eng::AdShowOutcome::Hang, "Hang"}, {eng::AdShowOutcome::Expired, "Expired"});

namespace eng {

struct AdUnitIds {
  std::string android;
  std::string ios;
  static void Reflect(TypeBuilder<AdUnitIds>& t) {
    t.Field("android", &AdUnitIds::android);
    t.Field("ios", &AdUnitIds::ios);
  }
};

struct AdFormatBehaviour {
  float fill = 1;
  float loadSeconds = 0.5f;
  std::vector<AdLoadOutcome> loadScript;
  std::string errorMessage = "No fill";
  AdShowOutcome show = AdShowOutcome::Watch;
  std::vector<AdShowOutcome> showScript;
  float showSeconds = 3;
  float hangSeconds = 45;
  float rewardSeconds = 5;
  std::string rewardType = "coins";
  float rewardAmount = 1;

  static void Reflect(TypeBuilder<AdFormatBehaviour>& t) {
    t.Field("fill", &AdFormatBehaviour::fill);
    t.Field("loadSeconds", &AdFormatBehaviour::loadSeconds);
    t.Field("loadScript", &AdFormatBehaviour::loadScript);
    t.Field("errorMessage", &AdFormatBehaviour::errorMessage);
    t.Field("show", &AdFormatBehaviour::show);
    t.Field("showScript", &AdFormatBehaviour::showScript);
    t.Field("showSeconds", &AdFormatBehaviour::showSeconds);
    t.Field("hangSeconds", &AdFormatBehaviour::hangSeconds);
    t.Field("rewardSeconds", &AdFormatBehaviour::rewardSeconds);
    t.Field("rewardType", &AdFormatBehaviour::rewardType);
    t.Field("rewardAmount", &AdFormatBehaviour::rewardAmount);
  }
};

class AdNetworkSettings : public Record {
 public:
  static void Reflect(TypeBuilder<AdNetworkSettings>& t) {
    t.Menu("Engine/Ad Network Settings").AssetName("ads");
    t.Field("initSeconds", &AdNetworkSettings::initSeconds);
    t.Field("testDeviceId", &AdNetworkSettings::testDeviceId);
    t.Field("bannerUnit", &AdNetworkSettings::bannerUnit);
    t.Field("interstitialUnit", &AdNetworkSettings::interstitialUnit);
    t.Field("rewardedUnit", &AdNetworkSettings::rewardedUnit);
    t.Field("banner", &AdNetworkSettings::banner);
    t.Field("interstitial", &AdNetworkSettings::interstitial);
    t.Field("rewarded", &AdNetworkSettings::rewarded);
  }

  AdFormatBehaviour& Behaviour(AdFormat format);
  const AdFormatBehaviour& Behaviour(AdFormat format) const;
  const AdUnitIds& Units(AdFormat format) const;

  // Brings out-of-range values into range (fill into 0..1, times to 0 or more; NaN counts as out of
  // range), logging one error per value that names `file` and the field. True when all were valid.
  bool Sanitize(const std::string& file);

  float initSeconds = 0.2f;
  std::string testDeviceId;
  AdUnitIds bannerUnit, interstitialUnit, rewardedUnit;
  AdFormatBehaviour banner, interstitial, rewarded;
};

}  // namespace eng
