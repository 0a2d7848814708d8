// Reachability from the machine's interface list, and the setting that forces it.
#include "engine/net/reachability.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace eng;

namespace {

// Builds an interface that is up and running, so a test can switch off one property at a time. The
// family is 4 or 6 for an IP version, and the case table uses 0 for an interface without an
// address.
NetworkInterfaceInfo Up(std::string name, int family, bool linkLocal = false) {
  NetworkInterfaceInfo i;
  i.name = std::move(name);
  i.up = i.running = true;
  i.family = family;
  i.linkLocal = linkLocal;
  return i;
}

struct ClassifyCase {
  const char* what;
  std::vector<NetworkInterfaceInfo> interfaces;
  NetworkReachability want;
};

TEST(Reachability, InterfacesAreClassified) {
  // Up and running like a real link, so the loopback flag alone rules it out.
  NetworkInterfaceInfo loop = Up("lo", 4);
  loop.loopback = true;
  // This one and the next each clear just one of the two flags; an interface counts only with both
  // set.
  NetworkInterfaceInfo down = Up("eth0", 4);
  down.up = false;
  NetworkInterfaceInfo notRunning = Up("wlan0", 6);
  notRunning.running = false;
  const ClassifyCase cases[] = {
      {"nothing", {}, NetworkReachability::NotReachable},
      {"loopback only", {loop}, NetworkReachability::NotReachable},
      {"down or not running", {down, notRunning}, NetworkReachability::NotReachable},
      {"link-local only", {Up("eth0", 4, true), Up("eth0", 6, true)}, NetworkReachability::NotReachable},
      {"no address", {Up("eth0", 0)}, NetworkReachability::NotReachable},
      {"ethernet", {loop, Up("eth0", 4)}, NetworkReachability::ViaLocalAreaNetwork},
      {"wifi over IPv6", {Up("wlan0", 6)}, NetworkReachability::ViaLocalAreaNetwork},
      {"modem", {Up("rmnet_data0", 4)}, NetworkReachability::ViaCarrierDataNetwork},
      {"modem and wifi", {Up("wwan0", 4), Up("wlan0", 4)}, NetworkReachability::ViaLocalAreaNetwork},
  };
  // The carrier rows differ from the ethernet row by interface name, not by flags or family. With
  // a modem and wifi together the local network wins, although the modem is listed first.
  for (const ClassifyCase& c : cases) EXPECT_EQ(ClassifyInterfaces(c.interfaces), c.want) << c.what;
}

TEST(Reachability, TheListedInterfacesAreTheMachines) {
  // Every machine this runs on has a loopback interface that is up.
  bool loopback = false;
  for (const NetworkInterfaceInfo& i : ListNetworkInterfaces()) loopback |= i.loopback && i.up;
  EXPECT_TRUE(loopback);
}

class ReachabilityModeTest : public testing_support::EngineTest {};

TEST_F(ReachabilityModeTest, TheModuleForcesTheAnswerAndAutoAsksTheMachine) {
  EXPECT_EQ(InternetReachability(), QueryInterfaceReachability());  // no module
  // The engine takes ownership; the reference serves to change the mode afterwards.
  NetworkStatus& status = engine->AddModule(std::make_unique<NetworkStatus>());
  EXPECT_EQ(InternetReachability(), QueryInterfaceReachability());
  status.SetMode(ReachabilityMode::Offline);
  EXPECT_EQ(InternetReachability(), NetworkReachability::NotReachable);
  status.SetMode(ReachabilityMode::Online);
  // Forced online must hold on a machine without a network too, so the kind of connection is left
  // open.
  EXPECT_NE(InternetReachability(), NetworkReachability::NotReachable);
}

TEST_F(ReachabilityModeTest, TheModeComesFromTheSettingsRecord) {
  // No settings record has been written yet, which means Auto.
  EXPECT_EQ(NetworkStatus::FromAssets(engine->assets())->mode(), ReachabilityMode::Auto);
  WriteAsset("settings/network.json", R"({"type": "NetworkSettings", "reachability": "Offline"})");
  EXPECT_EQ(NetworkStatus::FromAssets(engine->assets())->mode(), ReachabilityMode::Offline);
  WriteAsset("settings/network.json", R"({"type": "NetworkSettings", "reachability": "Sometimes"})");
  MakeEngine();
  // Cleared so that the messages checked below come from reading the bad record.
  log->Clear();
  // An unknown word falls back to Auto, and the log names both the file and the word.
  EXPECT_EQ(NetworkStatus::FromAssets(engine->assets())->mode(), ReachabilityMode::Auto);
  EXPECT_TRUE(log->Contains("settings/network.json"));
  EXPECT_TRUE(log->Contains("Sometimes"));
}

}  // namespace
