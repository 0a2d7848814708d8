/*
 * Builds a row of road copies and an end gate under one parent object, replacing what stood there.
 * SpawnRoads drives the run: it makes sure of the parent, clears it, measures the road once and
 * hands that length to the steps placing roads and gate, so they share the same grid. The parent
 * reference is the state the methods share; it is found again by name or created when missing.
 */
#include "Tools/LevelMaker.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/render/mesh_renderer.h"

void LevelMaker::Reflect(eng::TypeBuilder<LevelMaker>& t) {
  t.Field("roadTemplate", &LevelMaker::roadTemplate);
  t.Field("roadScale", &LevelMaker::roadScale);
  t.Field("roadCount", &LevelMaker::roadCount);
  t.Field("winGateTemplate", &LevelMaker::winGateTemplate);
  t.Field("roadMaterials", &LevelMaker::roadMaterials);
  t.State("roadsParent", &LevelMaker::roadsParent);
  t.Getter("CurrentRoadCount", [](const LevelMaker& m) { return m.CurrentRoadCount(); });
  t.Getter("TotalRoadLength", [](const LevelMaker& m) { return m.TotalRoadLength(); });
  t.Command("SpawnRoads", &LevelMaker::SpawnRoads);
  t.Command("ClearRoads", &LevelMaker::ClearRoads);
}

int LevelMaker::CurrentRoadCount() const {
  eng::Object* parent = roadsParent.get();
  if (!parent) return 0;
  int n = 0;
  // Children already marked for destruction can still be in the list, so they are left out.
  for (auto& child : parent->children()) n += !child->destroyRequested();
  return n;
}

// Measures afresh on each call, which builds and destroys a probe copy when a template is set.
float LevelMaker::TotalRoadLength() const { return GetRoadLength() * static_cast<float>(roadCount); }

void LevelMaker::OnValidate() { FindOrCreateRoadsParent(); }

// Searches by name and leaves roadsParent unchanged when no live child matches; making one is left
// to CreateRoadsParent.
void LevelMaker::FindOrCreateRoadsParent() {
  for (auto& child : object().children())
    if (child->name() == "Roads" && !child->destroyRequested()) {
      roadsParent = child.get();
      return;
    }
}

void LevelMaker::CreateRoadsParent() {
  if (roadsParent) return;
  eng::Object& roads = engine().CreateObject("Roads", &transform());
  // With an identity local pose, road positions under this parent equal positions in the
  // LevelMaker's own space.
  roads.transform().SetLocalPosition(glm::vec3(0));
  roads.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  roads.transform().SetLocalScale(glm::vec3(1));
  roadsParent = &roads;
}

void LevelMaker::SpawnRoads() {
  if (!roadTemplate) {
    eng::Log::Error("Road kalip atanmamış!");
    return;
  }
  if (!roadsParent) CreateRoadsParent();
  // Must precede the laying, because it destroys every child of the parent, new roads included.
  ClearRoads();
  const float length = GetRoadLength();
  for (int i = 0; i < roadCount; ++i) SpawnSingleRoad(i, length);
  SpawnWinGate(length);
  eng::Log::Info(eng::Format("{0} road spawn edildi!", roadCount));
}

void LevelMaker::ClearRoads() {
  if (!roadsParent) FindOrCreateRoadsParent();
  eng::Object* parent = roadsParent.get();
  if (!parent) return;
  // Destroy takes effect at the end of the frame, so the list is not changed while it is walked.
  for (auto& child : parent->children()) engine().Destroy(child.get());
}

float LevelMaker::GetRoadLength() const {
  if (!roadTemplate) return roadScale.z * 10;
  // Measured on a throwaway copy that is never activated.
  std::vector<std::string> ignored;
  eng::Object* probe =
      eng::Instantiate(engine(), *roadTemplate, {}, {}, nullptr, &ignored, {.activate = false});
  // Negative means "not measured", which keeps a flat mesh's length of 0 apart from a missing
  // mesh.
  float length = -1;
  if (probe) {
    if (auto* renderer = probe->GetComponent<eng::MeshRenderer>(); renderer && renderer->mesh())
      length = renderer->bounds().size().z * roadScale.z;
    engine().DestroyImmediate(probe);
  }
  if (length >= 0) return length;
  eng::Log::Warning("Road kalıbında Renderer veya Mesh bulunamadı! Varsayılan uzunluk kullanılıyor.");
  return roadScale.z * 10;
}

void LevelMaker::SpawnSingleRoad(int index, float roadLength) {
  eng::Object* parent = roadsParent.get();
  if (!parent) return;
  eng::Object* road = eng::Instantiate(engine(), *roadTemplate, glm::vec3(0, 0, static_cast<float>(index) * roadLength),
                                       glm::quat(1, 0, 0, 0), &parent->transform());
  if (!road) return;
  road->SetName(eng::Format("Road_{0}", index));
  road->transform().SetLocalScale(roadScale);
  // Also guards the modulo below against an empty list.
  if (roadMaterials.empty()) return;
  // With two materials, road 5 takes entry 1. An empty entry still uses up its turn, and that road
  // keeps the template's material.
  const auto& material = roadMaterials[static_cast<size_t>(index) % roadMaterials.size()];
  if (material) ApplyMaterial(*road, material);
}

void LevelMaker::SpawnWinGate(float roadLength) {
  eng::Object* parent = roadsParent.get();
  if (!winGateTemplate || !parent) return;
  eng::Object* gate =
      eng::Instantiate(engine(), *winGateTemplate, glm::vec3(0, 0, static_cast<float>(roadCount) * roadLength),
                       glm::quat(1, 0, 0, 0), &parent->transform());
  if (gate) gate->SetName("WinGate");
}

void LevelMaker::ApplyMaterial(eng::Object& road, const std::shared_ptr<eng::Material>& material) {
  if (auto* own = road.GetComponent<eng::MeshRenderer>()) own->SetSharedMaterial(material);
  // Covers roads built from several meshes, where child objects carry renderers of their own.
  for (auto* r : road.GetComponentsInChildren<eng::MeshRenderer>()) r->SetSharedMaterial(material);
}
