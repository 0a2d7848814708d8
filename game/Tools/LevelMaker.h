#pragma once
// Lays out a straight track for a level template: a row of road copies end to end along +z
// under the child object "Roads", coloured in turn from a list of materials, and the win gate
// after the last road. A designer tool: its steps run from the editor's commands "SpawnRoads"
// and "ClearRoads"; the result is saved in the level template.
//
//   {"type": "LevelMaker", "roadTemplate": "templates/road.json", "roadScale": [1, 1, 1],
//    "roadCount": 10, "winGateTemplate": "templates/win_gate.json",
//    "roadMaterials": ["materials/ground.json", "materials/ground_alt.json"]}
//
// The road length is the z size of the road template's renderer bounds times roadScale.z; a
// template without a rendered mesh falls back to 10 * roadScale.z with a warning. Road i is
// named "Road_i" and stands at local (0, 0, i * length) with roadScale; the gate "WinGate" stands
// at (0, 0, roadCount * length) with the template's own scale. Messages are in Turkish:
//   "Road kalip atanmamış!"        (error) no road template
//   "{0} road spawn edildi!"       (info) the roads were laid
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/render/material.h"

class LevelMaker : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LevelMaker>& t);

  // Children of roadsParent that are not being destroyed; 0 without it.
  int CurrentRoadCount() const;
  // Road length times roadCount.
  float TotalRoadLength() const;

  // Finds the child "Roads" after loading.
  void OnValidate() override;

  std::shared_ptr<eng::Template> roadTemplate;
  glm::vec3 roadScale{1, 1, 1};  // local scale of every road; its z also scales the length
  int roadCount = 10;
  std::shared_ptr<eng::Template> winGateTemplate;            // optional
  std::vector<std::shared_ptr<eng::Material>> roadMaterials;  // given to the roads in turn; empty entries skipped
  eng::Ref<eng::Object> roadsParent;                          // run-time: the child "Roads"

 private:
  void SpawnRoads();
  void ClearRoads();
  void CreateRoadsParent();
  void FindOrCreateRoadsParent();
  void SpawnSingleRoad(int index, float roadLength);
  void SpawnWinGate(float roadLength);
  static void ApplyMaterial(eng::Object& road, const std::shared_ptr<eng::Material>& material);
  float GetRoadLength() const;
};
