// The shipped game scene carries the facade with its three controllers wired, and the game runs
// with them headless without an error.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/fixture.h"

namespace {

// Runs the built program headless, has it write an inspection dump, and checks that JSON tree.
// Component searches the tree depth first, an object's own components before its children's, and
// returns a pointer into the caller's JSON, or null when nothing has the type, so the dump must
// outlive the result. Both tests check the exit status before they parse, because a failed run may
// leave no dump to read.
const nlohmann::json* Component(const nlohmann::json& objects, const std::string& type) {
  for (const auto& o : objects) {
    for (const auto& c : o["components"])
      if (c["type"] == type) return &c;
    if (const nlohmann::json* found = Component(o["children"], type)) return found;
  }
  return nullptr;
}

TEST(GameScene, TheFacadeAndItsControllersAreWiredAndWork) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "out.json").string();
  auto r = testing_support::RunTraproad("--headless --seconds 4 --data-dir " + dir.str() +
                                        "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  std::ifstream f(out);
  const nlohmann::json dump = nlohmann::json::parse(f);
  const nlohmann::json& objects = dump["scenes"][0]["objects"];
  const nlohmann::json* ads = Component(objects, "AdsController");
  ASSERT_TRUE(ads);
  for (const char* field : {"bannerController", "interstitalController", "rewardedController"})
    EXPECT_FALSE((*ads)["fields"][field].is_null()) << field;
  // A field that is not null shows that the facade refers to something; this shows that the
  // controllers are themselves components of the scene.
  for (const char* type : {"BannerController", "InterstitalController", "RewardedController"})
    EXPECT_TRUE(Component(objects, type)) << type;
}

}  // namespace

namespace {

// The demo scene's buttons are bound to the facade in data; a scripted player presses them.
TEST(AdsDemoScene, ScriptedPressesShowEachFormat) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "out.json").string();
  dir.Write("input.txt",
            "0.5 click Canvas/ShowBanner\n"
            "1.5 click Canvas/ShowInterstitial\n"
            "6 click Canvas/ShowRewarded\n");
  // The last press comes at 6 s, so a run of 13 s leaves 7 s for the rewarded advertisement to be
  // watched and its flag set before the dump.
  auto r = testing_support::RunTraproad("--headless --scene ads_demo --seconds 13 --data-dir " + dir.str() +
                                        "/data --input " + dir.str() + "/input.txt --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[RewardedController] Showing rewarded ad"), std::string::npos) << r.err;
  // This is the interstitial controller's wording, so its absence shows that the press at 1.5 s
  // found an advertisement loaded.
  EXPECT_EQ(r.err.find("Ad not ready"), std::string::npos) << r.err;
  std::ifstream f(out);
  const nlohmann::json dump = nlohmann::json::parse(f);
  const nlohmann::json& objects = dump["scenes"][0]["objects"];
  EXPECT_EQ((*Component(objects, "BannerController"))["fields"]["adsIsShow"], true);
  EXPECT_EQ((*Component(objects, "RewardedController"))["fields"]["canTakeReward"], true);
  EXPECT_EQ((*Component(objects, "InterstitalController"))["fields"]["isAdReady"], true);  // reloaded
}

}  // namespace
