#pragma once
// Keeps an endless track going: whenever the player is more than recycleOffset past the end of
// the rearmost road, that road moves to the front (at most one per frame), roadLength beyond the
// frontmost one.
//
//   {"type": "RoadHandler", "player": 12, "roads": [21, 22, 23], "roadLength": 100, "recycleOffset": 20}
//
// Without a player the first ButtonPlayerController's object is used, found on the first frame.
// SpawnRoads lays roadCount pieces (templates used in turn) at z = 0, roadLength, ... under the
// handler's object, replacing its children; an empty template list is the warning
// "Road kalips listesi boş!". Roads that have been destroyed are dropped from the list.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"

class RoadHandler : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<RoadHandler>& t);

  void SetPlayer(eng::Object* newPlayer) { player = newPlayer; }
  void AddRoad(eng::Object* road) { roads.emplace_back(road); }
  void SpawnRoads();
  // Forgets the roads and destroys the handler's children at once.
  void ClearRoads();

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- References ----
  eng::Ref<eng::Object> player;  // whose z drives the recycling
  std::vector<eng::Ref<eng::Object>> roads;  // rearmost first
  std::vector<std::shared_ptr<eng::Template>> roadTemplates;
  int roadCount = 5;
  // ---- Settings ----
  float roadLength = 100;
  float recycleOffset = 20;
  float nextRecycleZ = 0;  // run-time

 private:
  void DropDestroyedRoads();
  void ResetRecyclePoint();
};
