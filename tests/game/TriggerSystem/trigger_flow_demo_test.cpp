// The trigger flow demo scene run by the game program, headless: a kinematic player, moved by a
// sequence of its own, steps on both plates of the two-switch gate, walks through once the bars
// are lifted and cleared, and sets off the staged collapse, which drops its tiles and leaves a rock.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "support/fixture.h"
#include "support/inspect.h"

namespace {

TEST(TriggerFlowDemoTest, HeadlessRunOpensTheGateAndCollapsesTheRoad) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "inspect.json").string();
  auto r = testing_support::RunTraproad("--headless --scene trigger_flow_demo --seconds 20 --data-dir " + dir.str() +
                                        "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;
  std::ifstream f(out);
  const nlohmann::json j = nlohmann::json::parse(f);
  std::map<std::string, nlohmann::json> byPath = testing_support::ObjectsByPath(j["scenes"][0]["objects"]);
  ASSERT_TRUE(byPath.count("Player"));
  EXPECT_NEAR(byPath["Player"]["position"][2].get<float>(), 34, 1e-3f);
  ASSERT_TRUE(byPath.count("Gate/Bars"));
  EXPECT_FALSE(byPath["Gate/Bars"]["active"].get<bool>());
  EXPECT_GT(byPath["Gate/Bars"]["position"][1].get<float>(), 4.5f);
  for (const char* tile : {"Collapse/TileA", "Collapse/TileB", "Collapse/TileC"}) {
    ASSERT_TRUE(byPath.count(tile)) << tile;
    EXPECT_NEAR(byPath[tile]["position"][1].get<float>(), -8.5f, 1e-3f) << tile;
  }
  ASSERT_TRUE(byPath.count("Rock"));  // spawned at the scene's top level
  EXPECT_NEAR(byPath["Rock"]["position"][2].get<float>(), 28, 1e-3f);
}

}  // namespace
