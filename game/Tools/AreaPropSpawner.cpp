/*
 * Scatters copies by rejection sampling: random points are drawn in the polygon's bounding box and
 * dropped when they fall outside the outline or too near an earlier copy. SpawnProps checks its
 * settings, clears the last run, turns area and density into a count and then loops until that
 * count or the attempt limit is reached. Candidates are drawn in local space, but spacing and
 * placement work in world space. The lists spawnedObjects and spawnedPoints_ grow in step and are
 * cleared together, as the spacing test pairs them by index.
 */
#include "Tools/AreaPropSpawner.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/clone.h"
#include "engine/data/format.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/vecmath.h"

void AreaPropSpawner::Reflect(eng::TypeBuilder<AreaPropSpawner>& t) {
  t.Field("propTemplate", &AreaPropSpawner::propTemplate);
  t.Field("density", &AreaPropSpawner::density);
  t.Field("scaleXRange", &AreaPropSpawner::scaleXRange);
  t.Field("scaleYRange", &AreaPropSpawner::scaleYRange);
  t.Field("scaleZRange", &AreaPropSpawner::scaleZRange);
  t.Field("randomYRotation", &AreaPropSpawner::randomYRotation);
  t.Field("yRotationRange", &AreaPropSpawner::yRotationRange);
  t.Field("areaPoints", &AreaPropSpawner::areaPoints);
  t.Field("spawnParent", &AreaPropSpawner::spawnParent);
  t.Field("minSpacing", &AreaPropSpawner::minSpacing);
  t.Field("spawnedObjects", &AreaPropSpawner::spawnedObjects);
  // SpawnProps is overloaded; the typed pointer selects the version without arguments.
  constexpr void (AreaPropSpawner::*spawn)() = &AreaPropSpawner::SpawnProps;
  t.Method("SpawnProps", spawn);
  t.Method("ClearSpawnedObjects", &AreaPropSpawner::ClearSpawnedObjects);
  t.Command("SpawnProps", spawn);
  t.Command("ClearSpawnedObjects", &AreaPropSpawner::ClearSpawnedObjects);
}

void AreaPropSpawner::SpawnProps() {
  SpawnProps(engine().random());
}

void AreaPropSpawner::SpawnProps(eng::Random& random) {
  if (!propTemplate) {
    eng::Log::Warning("Kalip atanmamis!");
    return;
  }
  if (areaPoints.size() < 3) {
    eng::Log::Warning("Alan tanimlamak icin en az 3 nokta gerekli!");
    return;
  }
  // Has to run before the loop: copies left in the list would block new points through the spacing
  // test, and new points would no longer pair with their objects by index.
  ClearSpawnedObjects();

  const float area = CalculatePolygonArea();
  // An area of 10 at density 0.25 gives 2.5 and so 2 copies; an area of 14 gives 3.5 and so 4.
  int wanted = eng::RoundToInt(area * density);  // half to even; NaN gives 0
  if (wanted <= 0) {
    eng::Log::Warning("Spawn sayisi 0 veya negatif. Density veya alan boyutunu kontrol edin.");
    return;
  }
  if (wanted > MAX_SPAWN_COUNT) {
    eng::Log::Warning(eng::Format("Spawn sayisi {0} cok yuksek; en fazla {1} kalip spawn edilir.", wanted,
                                  MAX_SPAWN_COUNT));
    wanted = MAX_SPAWN_COUNT;
  }

  spawnedObjects.reserve(static_cast<size_t>(wanted));
  spawnedPoints_.reserve(static_cast<size_t>(wanted));
  glm::vec3 min, max;
  GetBoundingBox(min, max);
  eng::Transform& self = transform();
  eng::Transform& parent = spawnParent ? spawnParent->transform() : self;
  // Taken after the cap, so a run makes at most 20000 attempts. Rejected points count too, which
  // ends the loop even when the spacing leaves no room for more copies.
  const int maxAttempts = wanted * 10;
  int attempts = 0;
  int placed = 0;
  while (placed < wanted && attempts < maxAttempts) {
    ++attempts;
    // Separate statements fix the order of the draws, which arguments of a constructor call in
    // parentheses would not. Adding, removing or reordering a draw changes the scatter that a
    // given random sequence yields.
    glm::vec3 local;
    local.x = random.Range(min.x, max.x);
    local.y = random.Range(min.y, max.y);
    local.z = random.Range(min.z, max.z);
    if (!IsPointInPolygon(local)) continue;
    // The spacing test needs the world point, so minSpacing is a world distance whatever the
    // spawner's scale.
    const glm::vec3 world = self.TransformPoint(local);
    if (IsTooCloseToExisting(world)) continue;

    // At the world point with no world rotation, under the parent.
    std::vector<std::string> errors;
    eng::Object* copy =
        eng::InstantiatePrepared(engine(), propTemplate, preparedProp_, parent.InverseTransformPoint(world),
                                 glm::inverse(parent.rotation()), &parent, &errors);
    for (auto& e : errors) eng::Log::Error(e);
    // A failed copy ends the run, not just the attempt; the copies already placed stay, and the
    // closing message still counts them.
    if (!copy) break;
    glm::vec3 scale;
    scale.x = random.Range(scaleXRange.x, scaleXRange.y);
    scale.y = random.Range(scaleYRange.x, scaleYRange.y);
    scale.z = random.Range(scaleZRange.x, scaleZRange.y);
    copy->transform().SetLocalScale(scale);
    // Sets the world rotation, so the copy turns about the world's up axis even under a tilted
    // parent.
    if (randomYRotation)
      copy->transform().SetRotation(eng::AngleAxis(random.Range(yRotationRange.x, yRotationRange.y), eng::kWorldUp));
    spawnedObjects.emplace_back(copy);
    // Where the copy stands, read once: every later attempt of this run measures against it
    // without working the copy's world pose out again from its parents.
    spawnedPoints_.push_back(copy->transform().position());
    ++placed;
  }
  eng::Log::Info(eng::Format("{0} kalip spawn edildi. (Alan: {1:F2}, Deneme: {2})", placed, area, attempts));
}

void AreaPropSpawner::ClearSpawnedObjects() {
  // References whose object is already gone give null and are skipped.
  for (auto& ref : spawnedObjects)
    if (eng::Object* o = ref.get()) engine().Destroy(o);
  spawnedObjects.clear();
  spawnedPoints_.clear();
}

void AreaPropSpawner::OnDrawDebug(eng::DebugDraw& draw) {
  const size_t n = areaPoints.size();
  if (n < 2) return;
  const eng::Transform& t = transform();
  const eng::Color yellow{1, 0.92156863f, 0.015686275f, 1}, green{0, 1, 0, 1}, cyan{0, 1, 1, 1};
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3 p = t.TransformPoint(areaPoints[i]);
    draw.Sphere(p, 0.2f, yellow);
    if (i + 1 < n) draw.Line(p, t.TransformPoint(areaPoints[i + 1]), green);
  }
  // Kept out of the loop because with two points it would only retrace the green edge.
  if (n > 2) draw.Line(t.TransformPoint(areaPoints[n - 1]), t.TransformPoint(areaPoints[0]), cyan);
}

// Shoelace formula on x and z, in local units. A 4 by 3 rectangle from the origin sums to 0 + 12 +
// 12 + 0 = 24, halved to 12. The absolute value makes the winding direction irrelevant.
float AreaPropSpawner::CalculatePolygonArea() const {
  double sum = 0;
  const size_t n = areaPoints.size();
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3& a = areaPoints[i];
    const glm::vec3& b = areaPoints[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
  }
  return static_cast<float>(std::fabs(sum) * 0.5);
}

void AreaPropSpawner::GetBoundingBox(glm::vec3& min, glm::vec3& max) const {
  // Starting at a real corner keeps the box tight; starting at zero would stretch it to the
  // origin.
  min = max = areaPoints.empty() ? glm::vec3(0) : areaPoints[0];
  for (const glm::vec3& p : areaPoints) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
}

// Counts the edges crossed by a ray toward +x; an odd count means inside. In a square from 0 to 4,
// the point (1, 2) crosses only the edge at x = 4 and is inside, while (-1, 2) crosses two and is
// outside. With no points, n - 1 wraps around, but the loop body never runs.
bool AreaPropSpawner::IsPointInPolygon(glm::vec3 p) const {
  bool inside = false;
  const size_t n = areaPoints.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec3& a = areaPoints[i];
    const glm::vec3& b = areaPoints[j];
    // A horizontal edge never satisfies the first test, so the division below is never by 0.
    if ((p.z < b.z) != (p.z < a.z) && p.x < a.x + (p.z - a.z) * (b.x - a.x) / (b.z - a.z)) inside = !inside;
  }
  return inside;
}

bool AreaPropSpawner::IsTooCloseToExisting(glm::vec3 w) const {
  // Squared distances avoid the root. A copy exactly at the limit is allowed: with spacing 5, an
  // offset of 3 and 4 gives 25, which is not below 25.
  const float limit = minSpacing * minSpacing;
  if (!(limit > 0)) return false;  // no spacing: nothing is too close
  for (size_t i = 0; i < spawnedObjects.size(); ++i) {
    const eng::Object* o = spawnedObjects[i].get();
    if (!o) continue;
    // This run's copies stand where they were placed; a copy listed from elsewhere is measured
    // where it stands.
    const glm::vec3 at = i < spawnedPoints_.size() ? spawnedPoints_[i] : o->transform().position();
    const glm::vec3 d = at - w;
    if (glm::dot(d, d) < limit) return true;
  }
  return false;
}

void AreaPropSpawner::OnBuiltAhead() {
  // A build already held is kept, so a repeated call does no work.
  if (propTemplate && !preparedProp_) preparedProp_ = eng::PreparedTemplate::Prepare(engine(), propTemplate);
}
