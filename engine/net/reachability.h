#pragma once
// Network reachability: whether the internet can be reached from this machine right now, asked of
// the operating system's network interfaces at each call.
//
// The answer comes from the interfaces that are up and running, are not loopback, and carry an
// address that can route beyond the local link (IPv4 other than 169.254/16, IPv6 other than
// fe80::/10). Such an interface on a cellular modem (names starting "rmnet", "wwan", "ccmni",
// "pdp_ip" or "ppp") counts as the carrier's data network; any other as a local area network,
// which wins when both are present. The query says nothing about whether a server answers.
//
// The NetworkStatus module can force the answer (settings record "settings/network.json",
// {"type": "NetworkSettings", "reachability": "Auto" | "Online" | "Offline"}); tests and demos use
// it to script connectivity. Without the module, or in "Auto", the interfaces decide.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace eng {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// One interface address as the operating system lists it.
struct NetworkInterfaceInfo {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  int family = 0;          // 4, 6, or 0 for an entry without an internet address
  bool linkLocal = false;  // the address reaches only the local link
};

// The machine's interface addresses (empty when the query fails).
std::vector<NetworkInterfaceInfo> ListNetworkInterfaces();
// The reachability that a list of interface addresses gives, by the rules above.
NetworkReachability ClassifyInterfaces(const std::vector<NetworkInterfaceInfo>& interfaces);
// ClassifyInterfaces(ListNetworkInterfaces()).
NetworkReachability QueryInterfaceReachability();

// The answer the game sees: the NetworkStatus module's forced answer when one is set, else the
// interfaces'. Main thread (it reads the current engine's modules).
NetworkReachability InternetReachability();
const char* ReachabilityName(NetworkReachability r);

enum class ReachabilityMode { Auto, Online, Offline };

}  // namespace eng

ENG_ENUM(eng::ReachabilityMode, {eng::ReachabilityMode::Auto, "Auto"},
         {eng::ReachabilityMode::Online, "Online"}, {eng::ReachabilityMode::Offline, "Offline"});

namespace eng {

class NetworkSettings : public Record {
 public:
  static void Reflect(TypeBuilder<NetworkSettings>& t) {
    t.Menu("Engine/Network Settings").AssetName("network");
    t.Field("reachability", &NetworkSettings::reachability);
  }
  ReachabilityMode reachability = ReachabilityMode::Auto;
};

// Holds the forced reachability of one engine. Does nothing per frame.
class NetworkStatus : public EngineModule {
 public:
  static constexpr const char* kSettingsPath = "settings/network.json";
  explicit NetworkStatus(ReachabilityMode mode = ReachabilityMode::Auto) : mode_(mode) {}
  // The module with the mode of the settings record at kSettingsPath; no record: Auto. A record
  // that does not load is logged (naming the file) and Auto is used.
  static std::unique_ptr<NetworkStatus> FromAssets(AssetDB& assets);
  // The current engine's module, or null.
  static NetworkStatus* Find();

  ReachabilityMode mode() const { return mode_; }
  void SetMode(ReachabilityMode mode) { mode_ = mode; }
  NetworkReachability Reachability() const;

 private:
  ReachabilityMode mode_;
};

}  // namespace eng
