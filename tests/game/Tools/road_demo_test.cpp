// The road demo scene runs headless: the runner's walk recycles the endless track piece by piece,
// and the laid-out track keeps its roads and gate.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fixture.h"

namespace {

const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
  std::function<const nlohmann::json*(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
    for (auto& o : objects) {
      if (o["path"] == path) return &o;
      if (auto* f = walk(o["children"])) return f;
    }
    return static_cast<const nlohmann::json*>(nullptr);
  };
  for (auto& s : dump["scenes"])
    if (auto* o = walk(s["objects"])) return o;
  return nullptr;
}

TEST(RoadDemoTest, TheRunnerRecyclesTheTrackAsItGoes) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "out.json").string();
  auto r = testing_support::RunTraproad("--headless --scene road_demo --seconds 14 --data-dir " + dir.str() +
                                        "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;
  std::ifstream f(out);
  nlohmann::json dump = nlohmann::json::parse(f);

  // The runner ends at z 650: the recycle points 120, 220, ..., 620 have been passed.
  const nlohmann::json* handler = FindObject(dump, "Track");
  ASSERT_TRUE(handler);
  const nlohmann::json& fields = handler->at("components")[0]["fields"];
  EXPECT_FLOAT_EQ(fields["nextRecycleZ"].get<float>(), 720);
  const float expected[] = {1000, 600, 700, 800, 900};  // Road_0 .. Road_4 after six moves
  for (int i = 0; i < 5; ++i) {
    const nlohmann::json* road = FindObject(dump, "Track/Road_" + std::to_string(i));
    ASSERT_TRUE(road) << i;
    EXPECT_FLOAT_EQ((*road)["position"][2].get<float>(), expected[i]) << i;
  }
  const nlohmann::json* maker = FindObject(dump, "TrackBuilder");
  ASSERT_TRUE(maker);
  EXPECT_EQ(maker->at("components")[0]["fields"]["CurrentRoadCount"], 4);
  EXPECT_TRUE(FindObject(dump, "TrackBuilder/Roads/WinGate"));
}

}  // namespace
