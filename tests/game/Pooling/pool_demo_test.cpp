// The pool demo scene runs headless: the configuration builds its pools at start, the emitter
// keeps drawing balls and the balls return themselves, so a few copies serve many draws.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fixture.h"

namespace {

const nlohmann::json* FindComponent(const nlohmann::json& dump, const std::string& type) {
  std::function<const nlohmann::json*(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
    for (auto& o : objects) {
      for (auto& c : o["components"])
        if (c["type"] == type) return &c;
      if (auto* f = walk(o["children"])) return f;
    }
    return static_cast<const nlohmann::json*>(nullptr);
  };
  for (auto& s : dump["scenes"])
    if (auto* c = walk(s["objects"])) return c;
  return nullptr;
}

TEST(PoolDemoTest, AFewPooledBallsServeEveryDraw) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "out.json").string();
  auto r = testing_support::RunTraproad("--headless --scene pool_demo --seconds 5 --data-dir " + dir.str() +
                                        "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Pool 'Balls' initialized with 8 objects"), std::string::npos) << r.err;
  std::ifstream f(out);
  nlohmann::json dump = nlohmann::json::parse(f);

  const nlohmann::json* emitter = FindComponent(dump, "PooledEmitter");
  ASSERT_TRUE(emitter);
  const int draws = (*emitter)["fields"]["emitted"].get<int>();
  EXPECT_GE(draws, 18);
  const nlohmann::json* manager = FindComponent(dump, "PoolManager");
  ASSERT_TRUE(manager);
  const std::string stats = (*manager)["fields"]["poolStats"].get<std::string>();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(stats, m, std::regex(R"(PoolableObject: Total=(\d+), InUse=(\d+))"))) << stats;
  EXPECT_LE(std::stoi(m[1]), 10) << stats;  // balls return after 2 s: about 8 are out at once
  EXPECT_NE(stats.find("Object: Total=4, InUse=0, Available=4"), std::string::npos) << stats;
}

}  // namespace
