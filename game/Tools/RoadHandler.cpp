/*
 * Keeps a row of road objects ahead of the player by moving the rearmost one to the far end
 * whenever the player's z passes a threshold. The order of the list carries the logic: its front
 * is the next piece to move and its back is where that piece goes. Spawning clears the old pieces,
 * fills the list in order of z and then derives the threshold from the front, after which the
 * frame step advances it piece by piece.
 */
#include "Tools/RoadHandler.h"

#include "Player/ButtonPlayerController.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"

void RoadHandler::Reflect(eng::TypeBuilder<RoadHandler>& t) {
  t.Field("player", &RoadHandler::player);
  t.Field("roads", &RoadHandler::roads);
  t.Field("roadTemplates", &RoadHandler::roadTemplates);
  t.Field("roadCount", &RoadHandler::roadCount);
  t.Field("roadLength", &RoadHandler::roadLength);
  t.Field("recycleOffset", &RoadHandler::recycleOffset);
  t.State("nextRecycleZ", &RoadHandler::nextRecycleZ);
  t.Method("SpawnRoads", &RoadHandler::SpawnRoads);
  t.Method("ClearRoads", &RoadHandler::ClearRoads);
  t.Command("SpawnRoads", &RoadHandler::SpawnRoads);
  t.Command("ClearRoads", &RoadHandler::ClearRoads);
}

void RoadHandler::DropDestroyedRoads() {
  std::erase_if(roads, [](const eng::Ref<eng::Object>& r) { return !r || r->destroyRequested(); });
}

// With the front at z = 0, roadLength 100 and recycleOffset 20 the threshold becomes 120. An empty
// list leaves the previous threshold in place.
void RoadHandler::ResetRecyclePoint() {
  DropDestroyedRoads();
  if (!roads.empty()) nextRecycleZ = roads.front()->transform().position().z + roadLength + recycleOffset;
}

void RoadHandler::OnFirstFrame() {
  if (!player)
    if (auto* controller = engine().FindFirst<ButtonPlayerController>()) player = &controller->object();
  ResetRecyclePoint();
}

void RoadHandler::OnFrame() {
  eng::Object* who = player.get();
  if (!who || roads.empty()) return;
  // Written as a negated comparison so that a NaN position or threshold also moves nothing.
  if (!(who->transform().position().z > nextRecycleZ)) return;
  DropDestroyedRoads();
  if (roads.empty()) return;
  eng::Object* piece = roads.front().get();
  roads.erase(roads.begin());
  // A lone piece has been taken out of the list by now, so it serves as its own predecessor and
  // moves on by one roadLength.
  eng::Object* last = roads.empty() ? piece : roads.back().get();
  glm::vec3 p = piece->transform().position();
  // With pieces at 0 to 400 and roadLength 100, the one at 0 lands at 500, and the threshold goes
  // from 120 to 220, which matches the new front at 100.
  p.z = last->transform().position().z + roadLength;
  piece->transform().SetPosition(p);
  roads.emplace_back(piece);
  nextRecycleZ += roadLength;
}

void RoadHandler::SpawnRoads() {
  ClearRoads();
  if (roadTemplates.empty()) {
    eng::Log::Warning("Road kalips listesi boş!");
    return;
  }
  eng::Transform& self = transform();
  for (int i = 0; i < roadCount; ++i) {
    // Two templates and five pieces give the order 0, 1, 0, 1, 0. The position also comes from i,
    // so a skipped entry leaves a gap rather than pulling later pieces closer.
    const auto& tmpl = roadTemplates[static_cast<size_t>(i) % roadTemplates.size()];
    if (!tmpl) continue;  // an empty entry lays no piece
    const glm::vec3 world(0, 0, roadLength * static_cast<float>(i));
    // The handler becomes the parent, so its own position and rotation are inverted here to keep
    // the pieces laid out along world z.
    eng::Object* road = eng::Instantiate(engine(), *tmpl, self.InverseTransformPoint(world),
                                         glm::inverse(self.rotation()), &self);
    if (!road) continue;
    road->SetName(eng::Format("Road_{0}", i));
    roads.emplace_back(road);
  }
  ResetRecyclePoint();
}

void RoadHandler::ClearRoads() {
  roads.clear();
  // Each child once: one that survives its destruction cannot keep the clearing going.
  std::vector<eng::Ref<eng::Object>> children;
  for (auto& child : object().children()) children.emplace_back(child.get());
  // A child that went away together with an earlier one reads as null here and is skipped.
  for (auto& child : children)
    if (eng::Object* c = child.get()) engine().DestroyImmediate(c);
}
