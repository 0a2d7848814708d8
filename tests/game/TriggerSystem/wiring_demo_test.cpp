// The wiring demo scene run by the game program, headless: every effect comes from calls wired in
// the scene file. The player crosses the plate; its source fires the event action and the lift's
// route. The event action feeds the route its two points, hands the firing's record to the blast
// (which centres on the plate) and fires the echo source with the player as the cause (whose push
// drives the ball away from the player). A scripted click on the button teleports the player.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fixture.h"
#include "support/inspect.h"

namespace {

TEST(WiringDemoTest, WiredCallsCarryPointsRecordsObjectsAndPositions) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "inspect.json").string();
  dir.Write("input.txt", "5 click Canvas/Teleport\n");
  auto r = testing_support::RunTraproad("--headless --scene wiring_demo --seconds 6 --data-dir " + dir.str() +
                                        "/data --input " + dir.str() + "/input.txt --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;
  const nlohmann::json dump = testing_support::ReadJson(out);
  auto pos = [&](const char* name, int axis) {
    const nlohmann::json* o = testing_support::FindObjectInDump(dump, name);
    return o ? (*o)["position"][axis].get<float>() : -1000.f;
  };
  // The button's TeleportTo.
  EXPECT_NEAR(pos("Player", 2), 30, 1e-3f);
  // AddPoint: the lift ran the two points it was given.
  EXPECT_NEAR(pos("Lift", 0), 6, 1e-3f);
  EXPECT_NEAR(pos("Lift", 1), 3, 1e-3f);
  // The record: the blast centred on the plate's position (from the origin the crate is out of reach).
  EXPECT_GT(pos("Crate", 2), 9);
  // FireTrigger with the entering object: pushed away from the player, not along its own +y.
  EXPECT_LT(pos("Ball", 0), -5);
  EXPECT_NEAR(pos("Ball", 1), 1, 0.5f);
}

}  // namespace
