#pragma once
// Plain values of the stand-in advertising network (see engine/ads/ad_network.h).
#include <string>
#include <vector>

namespace eng {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);

// Why a load or a show did not happen.
struct AdError {
  std::string message;
  const std::string& GetMessage() const { return message; }
};

// What a load asks for. The stand-in takes no targeting: every request is the same.
struct AdRequest {};

// Applies to every later request. The stand-in serves test advertisements whatever the list holds;
// it keeps the list so that callers and tests can see what was applied.
struct AdRequestConfig {
  std::vector<std::string> testDeviceIds;
};

// What a rewarded advertisement pays when it has been watched.
struct AdReward {
  std::string type;
  double amount = 0;
};

// Banner size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Standard() { return {320, 50}; }
  bool operator==(const AdSize&) const = default;
};

enum class BannerEdge { Top, Bottom };

}  // namespace eng
