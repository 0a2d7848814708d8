#pragma once
// The action that changes one material slot of a mesh renderer when a trap fires: it sets or
// tweens a named colour or float property, sets a named texture, or puts another material into
// the slot. A reset puts back the recorded colour, float or material.
//
// The slot is entry materialIndex of the renderer's materials, always through the renderer's
// own instances (MeshRenderer::materials), so changes reach this renderer alone. Without a
// renderer, or with an index outside the list, every firing and reset does nothing; so does
// every colour, float or texture change of an empty slot.
//
// First frame: without an assigned targetRenderer the action takes its object's mesh renderer;
// when the slot exists it records the slot's instance as originalMaterial and, when that has a
// property named propertyName, its colour (SetColor, FadeAlpha) or float (SetFloat); then the
// start trigger runs. A firing that comes earlier (on a copy spawned and fired at once) finds
// only an assigned renderer. Nothing recorded reads as colour (0, 0, 0, 0) and float 0, and a
// reset writes those.
//
// Firing (the running tween is cut short where it stands first):
//   SetColor, FadeAlpha  all four channels of propertyName to colorValue
//   SetFloat             propertyName to floatValue
//   SetTexture           the texture property propertyName to textureValue, at once; nothing
//                        without a texture
//   SwapMaterial         newMaterial into the slot; nothing without one
// Colours and floats tween from their current value over `duration` with easeType when animate
// is set and duration is above 0, else they are set at once. A reset does the same back to the
// recorded value (SetColor, FadeAlpha, SetFloat), or puts originalMaterial back into the slot
// (SwapMaterial); the texture is not restored.
#include <memory>
#include <string>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/math_traits.h"
#include "engine/math/ease.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace TriggerSystem {

enum class MaterialActionType {
  SetColor = 0,
  SetFloat = 1,
  SetTexture = 2,
  SwapMaterial = 3,
  FadeAlpha = 4,
};

class MaterialAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<MaterialAction>& t);

  const std::shared_ptr<eng::Material>& originalMaterial() const { return originalMaterial_; }
  eng::Color originalColor() const { return originalColor_; }
  float originalFloat() const { return originalFloat_; }

  // ---- designer settings ----
  // Target
  eng::Ref<eng::MeshRenderer> targetRenderer;  // empty: this object's, taken on the first frame
  int materialIndex = 0;
  // Action
  MaterialActionType actionType = MaterialActionType::SetColor;
  // Property
  std::string propertyName = "_Color";
  // Values
  eng::Color colorValue{1, 1, 1, 1};
  float floatValue = 1;
  std::shared_ptr<eng::Texture> textureValue;
  std::shared_ptr<eng::Material> newMaterial;
  // Animation
  bool animate = true;
  float duration = 1;
  eng::Ease easeType = eng::Ease::OutQuad;

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  // Whether the renderer is there and materialIndex lies inside its list.
  bool HasSlot() const;
  // The renderer's own instance in the slot (made when the slot holds a shared material), or
  // null for an empty or missing slot.
  eng::Material* SlotMaterial() const;
  // Puts `material` into the slot of the renderer's list.
  void PutInSlot(std::shared_ptr<eng::Material> material);
  void AnimateColor(eng::Color target);
  void AnimateFloat(float target);
  void StopTween();

  std::shared_ptr<eng::Material> originalMaterial_;
  eng::Color originalColor_{0, 0, 0, 0};
  float originalFloat_ = 0;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::MaterialActionType, {TriggerSystem::MaterialActionType::SetColor, "SetColor"},
         {TriggerSystem::MaterialActionType::SetFloat, "SetFloat"},
         {TriggerSystem::MaterialActionType::SetTexture, "SetTexture"},
         {TriggerSystem::MaterialActionType::SwapMaterial, "SwapMaterial"},
         {TriggerSystem::MaterialActionType::FadeAlpha, "FadeAlpha"});
