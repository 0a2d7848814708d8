// The gate at the end of the road: a runner wins through it wherever the steering puts them,
// from one edge of the road to the other, and its posts are solid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "levels/level_play.h"
#include "support/fixture.h"
#include "support/inspect.h"

using testing_support::ComponentOf;
using testing_support::FindObjectInDump;

namespace {

using namespace level_play;

// The shipped game with a first level of nothing but a straight road and its gate.
class PlainRoadGame {
 public:
  PlainRoadGame() {
    std::filesystem::copy(testing_support::RepoAssets(), dir.path() / "assets",
                          std::filesystem::copy_options::recursive);
    dir.Write("assets/levels/chapter0_level0.json", R"({
  "name": "Level",
  "children": [
    {"name": "Ground", "layer": 0, "position": [0, -0.5, 18], "scale": [6, 1, 48],
     "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/ground.json"]},
                    {"type": "BoxCollider"}]},
    {"name": "WinGate", "template": "templates/win_gate.json", "position": [0, 0, 30]}
  ]
})");
  }
  std::string assets() const { return (dir.path() / "assets").string(); }

 private:
  testing_support::TempDir dir;
};

// Steers to `x` (the sideways speed is 10 m/s; the bounds stop the edges) before running on.
std::string RunAt(double x) {
  const double hold = std::abs(x) >= 3 ? 0.6 : std::abs(x) / 10;
  std::string script = "3.0 click " + kPlay + "\n";
  if (x != 0) {
    const char* key = x < 0 ? "Left" : "Right";
    script += "5.0 key-down " + std::string(key) + "\n" + std::to_string(5.0 + hold) + " key-up " + key + "\n";
  }
  return script + "5.8 key-down Up\n";
}

double PlayerX(const nlohmann::json& dump) {
  const nlohmann::json* player = FindObjectInDump(dump, "Player");
  return player ? (*player)["position"][0].get<double>() : NAN;
}

class GateTest : public testing::TestWithParam<int> {};

TEST_P(GateTest, RunnerWinsAtEverySteeringPosition) {
  const int x = GetParam();
  PlainRoadGame game;
  // Halfway along the road, the runner is where the steering put them.
  Outcome before = Play({0, 0}, {RunAt(x), 8.0, 1, 1.0 / 60, game.assets()});
  ASSERT_EQ(before.status, 0) << before.log;
  EXPECT_NEAR(PlayerX(before.dump), x, 0.2);
  EXPECT_EQ(before.gm()["CurrentState"], "Playing");

  Outcome o = Play({0, 0}, {RunAt(x), 16.0, 1, 1.0 / 60, game.assets()});
  ASSERT_EQ(o.status, 0) << o.log;
  EXPECT_EQ(o.gm()["totalFailCount"], 0);
  EXPECT_EQ(o.prefs["ints"]["CurrentLevel"], 1) << "the level is won";
  EXPECT_TRUE(Clean(o.log)) << o.log;
}

INSTANTIATE_TEST_SUITE_P(Road, GateTest, testing::Range(-3, 4),
                         [](const testing::TestParamInfo<int>& i) {
                           return (i.param < 0 ? "Left" : "Right") + std::to_string(std::abs(i.param));
                         });

TEST(GateTest, PostsAreSolid) {
  PlainRoadGame game;
  Outcome o = Play({0, 0}, {"3.0 click " + kPlay + "\n", 4.0, 1, 1.0 / 60, game.assets()});
  ASSERT_EQ(o.status, 0) << o.log;
  for (const char* name : {"Post_L", "Post_R"}) {
    SCOPED_TRACE(name);
    const nlohmann::json* post = FindObjectInDump(o.dump, name);
    ASSERT_TRUE(post);
    const nlohmann::json* box = ComponentOf(*post, "BoxCollider");
    ASSERT_TRUE(box);
    EXPECT_FALSE((*box)["fields"]["isTrigger"]);
  }
}

}  // namespace
