// The road is drawn as wide as the runner goes: at its steering bound the whole body stands on
// every piece of road that spans the track, in every level and every trap floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Player/ButtonPlayerController.h"
#include "support/fixture.h"
#include "support/inspect.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

glm::vec3 Vec(const json& o, const char* key, glm::vec3 otherwise) {
  if (!o.contains(key)) return otherwise;
  return {o[key][0].get<float>(), o[key][1].get<float>(), o[key][2].get<float>()};
}

// How far from the player's origin its drawn body reaches sideways (boxes, unrotated: the pose
// it runs in), below `o` placed at `x` with `scale`.
float Reach(const json& o, float x, float scale) {
  float r = 0;
  if (!o.contains("children")) return 0;
  for (const json& c : o["children"]) {
    const float cx = x + Vec(c, "position", glm::vec3(0)).x * scale;
    const float cs = scale * Vec(c, "scale", glm::vec3(1)).x;
    if (c.contains("components"))
      for (const json& comp : c["components"])
        if (comp["type"] == "MeshRenderer") r = std::max(r, std::fabs(cx) + cs / 2);
    r = std::max(r, Reach(c, cx, cs));
  }
  return r;
}

bool SolidBox(const json& o) {
  for (const json& c : o["components"])
    if (c["type"] == "BoxCollider" && !c.value("isTrigger", false)) return true;
  return false;
}

// Every solid box on the ground layer centred on the track and nearly as wide as it (a piece of
// road) reaches at least `need` to each side of the middle.
void CheckRoad(const json& objects, const std::string& file, float need) {
  for (const json& o : objects) {
    const glm::vec3 p = Vec(o, "position", glm::vec3(0)), s = Vec(o, "scale", glm::vec3(1));
    const bool ground = o.value("layer", 0) == 0;  // obstacles and gates are on their own layers
    if (ground && o.contains("components") && SolidBox(o) && std::fabs(p.x) < 1e-3f && s.x >= 5) {
      EXPECT_GE(s.x / 2, need - 1e-4f) << file << ": " << o["name"];
    }
    if (o.contains("children")) CheckRoad(o["children"], file, need);
  }
}

TEST(RoadWidth, EveryPieceOfRoadHoldsTheWholeRunnerAtItsSteeringBound) {
  const std::string assets = testing_support::RepoAssets();
  const json scene = testing_support::ReadJson(assets + "/scenes/game.json");
  const json* player = testing_support::FindObject(scene["objects"], "Player");
  ASSERT_TRUE(player);
  const json* body = testing_support::FindObject((*player)["children"], "Mesh");
  ASSERT_TRUE(body);
  const float reach = Reach(*body, 0, 1);
  ASSERT_GT(reach, 0.3f);  // at least the capsule's radius
  ButtonPlayerController defaults;
  float bound = std::max(std::fabs(defaults.leftBoundary), std::fabs(defaults.rightBoundary));
  if (const json* c = testing_support::ComponentOf(*player, "ButtonPlayerController"))
    bound = std::max(std::fabs(c->value("leftBoundary", defaults.leftBoundary)),
                     std::fabs(c->value("rightBoundary", defaults.rightBoundary)));
  const float need = bound + reach;
  int pieces = 0;
  for (const char* folder : {"/levels", "/templates/traps"})
    for (const auto& e : fs::directory_iterator(assets + folder)) {
      if (e.path().extension() != ".json") continue;
      const json level = testing_support::ReadJson(e.path().string());
      CheckRoad(level["children"], e.path().filename().string(), need);
      ++pieces;
    }
  EXPECT_GT(pieces, 20);
}

}  // namespace
