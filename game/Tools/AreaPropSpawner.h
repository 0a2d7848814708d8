#pragma once
// Scatters copies of one scenery template (rocks, plants) at random over a flat area outlined by
// a polygon of points in the spawner's local space (only x and z shape it). The number of copies
// follows the polygon's area times the density, rounded to the nearest integer with an exact
// half going to the even neighbour; copies keep minSpacing from each other and get a random
// size and heading. The level flow calls SpawnProps at every level start, so each start gets a
// fresh scatter; the copies of the last run are remembered (and saved with the scene) so that
// the next run removes them first.
//
// A run makes at most 10 attempts per wanted copy and ends quietly with fewer copies when they
// run out. Developer messages are in Turkish, as the game's tools write them:
//   "Kalip atanmamis!"                                    no template (old copies stay)
//   "Alan tanimlamak icin en az 3 nokta gerekli!"        fewer than 3 points (old copies stay)
//   "Spawn sayisi 0 veya negatif. ..."                    nothing to place (old copies removed)
//   "{0} kalip spawn edildi. (Alan: {1:F2}, Deneme: {2})" info line of every finished run
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"

namespace eng {
class PreparedTemplate;
}
#include "engine/math/random.h"
#include "engine/render/debug_draw.h"

// On the debug overlay (with at least 2 points): a yellow ball at every corner, green edges
// between consecutive corners and, with more than 2, a cyan edge closing the polygon.
class AreaPropSpawner : public eng::Component, public eng::DebugDrawable {
 public:
  // More copies than this in one run would stall the game: a run asks for at most this many
  // (with a warning naming the count it was asked for).
  static constexpr int MAX_SPAWN_COUNT = 2000;
  static void Reflect(eng::TypeBuilder<AreaPropSpawner>& t);

  // Removes the previous copies and scatters new ones, drawing from the game's random numbers.
  void SpawnProps();
  // The same, drawing from `random`: the same numbers give the same copies at the same places.
  void SpawnProps(eng::Random& random);
  // Removes the copies of the last run (at the end of the frame).
  void ClearSpawnedObjects();

  void OnDrawDebug(eng::DebugDraw& draw) override;
  // Built ahead (a level's copy made over the loading screen's frames): the template's build is
  // worked out now, so the first scatter only replays it.
  void OnBuiltAhead() override;

  // ---- designer settings (all public, as the level tools set them) ----
  std::shared_ptr<eng::Template> propTemplate;
  // Spawn Density
  float density = 1;  // copies per square unit of polygon area
  // Scale Ranges
  glm::vec2 scaleXRange{0.8f, 1.2f};
  glm::vec2 scaleYRange{0.8f, 1.2f};
  glm::vec2 scaleZRange{0.8f, 1.2f};
  // Rotation Settings
  bool randomYRotation = true;
  glm::vec2 yRotationRange{0, 360};  // degrees
  // Area Points (Local Space)
  std::vector<glm::vec3> areaPoints;
  // Spawn Settings
  eng::Ref<eng::Object> spawnParent;  // empty: the spawner's own object
  float minSpacing = 1;
  // The copies of the last run.
  std::vector<eng::Ref<eng::Object>> spawnedObjects;

 private:
  float CalculatePolygonArea() const;
  void GetBoundingBox(glm::vec3& min, glm::vec3& max) const;
  bool IsPointInPolygon(glm::vec3 point) const;
  bool IsTooCloseToExisting(glm::vec3 worldPoint) const;

  // The world points of this run's copies, index for index with spawnedObjects (room kept).
  std::vector<glm::vec3> spawnedPoints_;
  // The template's build worked out at the first copy, for the copies after it.
  std::shared_ptr<const eng::PreparedTemplate> preparedProp_;
};
