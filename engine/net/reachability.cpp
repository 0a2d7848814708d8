/*
 * Works out network reachability from the machine's interface addresses, unless the current
 * engine's NetworkStatus module forces an answer. InternetReachability asks that module first and
 * goes to the interfaces when there is none; a module in Auto ends at the same interface query.
 * Listing and classifying are separate steps, so the rules in ClassifyInterfaces run on a plain
 * list without touching the system. No result is kept between calls.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string_view>

#include "engine/core/log.h"

namespace eng {

namespace {

// Matches by prefix, so numbered names such as "rmnet0" count. substr stops at the end of a name
// shorter than the prefix, which then compares unequal.
bool IsCarrierName(std::string_view name) {
  for (std::string_view prefix : {"rmnet", "wwan", "ccmni", "pdp_ip", "ppp"})
    if (name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

std::vector<NetworkInterfaceInfo> ListNetworkInterfaces() {
  std::vector<NetworkInterfaceInfo> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  // getifaddrs gives one entry per address, so an interface with both IPv4 and IPv6 appears more
  // than once under the same name.
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    NetworkInterfaceInfo info;
    info.name = a->ifa_name ? a->ifa_name : "";
    info.up = (a->ifa_flags & IFF_UP) != 0;
    info.running = (a->ifa_flags & IFF_RUNNING) != 0;
    info.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
      info.family = 4;
      sockaddr_in sin;
      std::memcpy(&sin, a->ifa_addr, sizeof sin);
      const uint32_t host = ntohl(sin.sin_addr.s_addr);
      info.linkLocal = (host >> 16) == 0xA9FEu;  // 169.254.0.0/16
    } else if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET6) {
      info.family = 6;
      sockaddr_in6 sin6;
      std::memcpy(&sin6, a->ifa_addr, sizeof sin6);
      const unsigned char* b = sin6.sin6_addr.s6_addr;
      // The prefix is 10 bits long, so the mask keeps the top two bits of the second byte: fe80 to
      // febf match, fec0 does not.
      info.linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;  // fe80::/10
    }
    out.push_back(std::move(info));
  }
  freeifaddrs(list);
  return out;
}

NetworkReachability ClassifyInterfaces(const std::vector<NetworkInterfaceInfo>& interfaces) {
  bool carrier = false;
  for (const NetworkInterfaceInfo& i : interfaces) {
    if (!i.up || !i.running || i.loopback || i.family == 0 || i.linkLocal) continue;
    // One usable non-carrier entry settles the answer, so the order of the list doesn't matter.
    if (!IsCarrierName(i.name)) return NetworkReachability::ViaLocalAreaNetwork;
    carrier = true;
  }
  return carrier ? NetworkReachability::ViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

NetworkReachability QueryInterfaceReachability() {
  return ClassifyInterfaces(ListNetworkInterfaces());
}

NetworkReachability InternetReachability() {
  if (const NetworkStatus* status = NetworkStatus::Find()) return status->Reachability();
  return QueryInterfaceReachability();
}

const char* ReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::ViaCarrierDataNetwork:
      return "ViaCarrierDataNetwork";
    case NetworkReachability::ViaLocalAreaNetwork:
      return "ViaLocalAreaNetwork";
    default:
      return "NotReachable";
  }
}

std::unique_ptr<NetworkStatus> NetworkStatus::FromAssets(AssetDB& assets) {
  auto status = std::make_unique<NetworkStatus>();
  if (!assets.Exists(kSettingsPath)) return status;
  // Load logs the file's errors; a record that fails to load leaves Auto.
  if (auto settings = assets.Load<NetworkSettings>(kSettingsPath)) status->SetMode(settings->reachability);
  return status;
}

NetworkStatus* NetworkStatus::Find() {
  Engine* engine = Engine::TryGet();
  return engine ? engine->GetModule<NetworkStatus>() : nullptr;
}

NetworkReachability NetworkStatus::Reachability() const {
  switch (mode_) {
    case ReachabilityMode::Online:
      return NetworkReachability::ViaLocalAreaNetwork;
    case ReachabilityMode::Offline:
      return NetworkReachability::NotReachable;
    default:
      return QueryInterfaceReachability();
  }
}

}  // namespace eng
