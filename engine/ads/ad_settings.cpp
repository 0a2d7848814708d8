/*
 * Maps each format to its name, behaviour and unit identifiers, and repairs numeric settings in
 * place. Sanitize reaches each format's record through Behaviour and passes its fields to Clamp,
 * so a false result means values were replaced, not that the record was rejected.
 */
#include "engine/ads/ad_settings.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/data/format.h"

namespace eng {

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    default:
      return "rewarded";
  }
}

AdFormatBehaviour& AdNetworkSettings::Behaviour(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return banner;
    case AdFormat::Interstitial:
      return interstitial;
    default:
      return rewarded;
  }
}

const AdFormatBehaviour& AdNetworkSettings::Behaviour(AdFormat format) const {
  // The other overload only selects a member and writes nothing, so casting const away changes no
  // settings.
  return const_cast<AdNetworkSettings*>(this)->Behaviour(format);
}

const AdUnitIds& AdNetworkSettings::Units(AdFormat format) const {
  switch (format) {
    case AdFormat::Banner:
      return bannerUnit;
    case AdFormat::Interstitial:
      return interstitialUnit;
    default:
      return rewardedUnit;
  }
}

namespace {

// Keeps `v` within [lo, hi]; NaN and values outside are replaced by the nearest bound (NaN by lo).
bool Clamp(float& v, float lo, float hi, const std::string& file, const std::string& field) {
  // NaN fails both comparisons here and the one below, so it ends at lo. A fill of 1.5 becomes 1.
  if (v >= lo && v <= hi) return true;
  const float fixed = v > hi ? hi : lo;
  Log::Error(Format("{0}: {1} must be {2}; using {3}", file, field,
                    std::isinf(hi) ? "0 or more" : "between 0 and 1", fixed));
  v = fixed;
  return false;
}

}  // namespace

bool AdNetworkSettings::Sanitize(const std::string& file) {
  bool ok = Clamp(initSeconds, 0, INFINITY, file, "initSeconds");
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
    AdFormatBehaviour& b = Behaviour(f);
    const std::string at = std::string(AdFormatName(f)) + ".";
    // With &= Clamp still runs after an earlier failure, so one pass repairs and logs every bad
    // field; && would stop at the first.
    ok &= Clamp(b.fill, 0, 1, file, at + "fill");
    ok &= Clamp(b.loadSeconds, 0, INFINITY, file, at + "loadSeconds");
    ok &= Clamp(b.showSeconds, 0, INFINITY, file, at + "showSeconds");
    ok &= Clamp(b.hangSeconds, 0, INFINITY, file, at + "hangSeconds");
    ok &= Clamp(b.rewardSeconds, 0, INFINITY, file, at + "rewardSeconds");
    // Zero and negative amounts pass; only NaN and infinities are replaced.
    if (!std::isfinite(b.rewardAmount)) {
      Log::Error(file + ": " + at + "rewardAmount must be a finite number; using 1");
      b.rewardAmount = 1;
      ok = false;
    }
  }
  return ok;
}

}  // namespace eng
