/*
 * Changes one material slot of a mesh renderer and undoes it on reset. The first frame finds the
 * renderer and records the starting state before the base class runs, since a reset relies on
 * those recorded values. A firing and a reset follow the same path: stop activeTween, then choose
 * by actionType between the colour and float helpers, a texture write and PutInSlot. SlotMaterial
 * looks the slot up anew at each call, so the helpers and the tween callbacks hold no material
 * pointer between frames.
 */
#include "TriggerSystem/Actions/MaterialAction.h"

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

void MaterialAction::Reflect(eng::TypeBuilder<MaterialAction>& t) {
  t.Base<TriggerableBase>();
  t.Field("targetRenderer", &MaterialAction::targetRenderer);
  t.Field("materialIndex", &MaterialAction::materialIndex);
  t.Field("actionType", &MaterialAction::actionType);
  t.Field("propertyName", &MaterialAction::propertyName);
  t.Field("colorValue", &MaterialAction::colorValue);
  t.Field("floatValue", &MaterialAction::floatValue);
  t.Field("textureValue", &MaterialAction::textureValue);
  t.Field("newMaterial", &MaterialAction::newMaterial);
  t.Field("animate", &MaterialAction::animate);
  t.Field("duration", &MaterialAction::duration);
  t.Field("easeType", &MaterialAction::easeType);
  t.State("originalMaterial", &MaterialAction::originalMaterial_);
  t.State("originalColor", &MaterialAction::originalColor_);
  t.State("originalFloat", &MaterialAction::originalFloat_);
}

// With two materials in the list, indices 0 and 1 pass, while 2 and -1 fail. The callers index the
// list without a check of their own, so they must ask here first.
bool MaterialAction::HasSlot() const {
  const eng::MeshRenderer* r = targetRenderer.get();
  return r && materialIndex >= 0 && static_cast<size_t>(materialIndex) < r->sharedMaterials().size();
}

eng::Material* MaterialAction::SlotMaterial() const {
  if (!HasSlot()) return nullptr;
  eng::MeshRenderer& r = *targetRenderer;
  const size_t i = static_cast<size_t>(materialIndex);
  const std::shared_ptr<eng::Material>& m = r.sharedMaterials()[i];
  if (!m) return nullptr;
  if (m->instanceOwner() != r.handleId()) r.materials();  // makes the renderer's own instances
  // The list is read again instead of returning m, because materials() may just have put a
  // different instance into this entry.
  return r.sharedMaterials()[i].get();
}

void MaterialAction::PutInSlot(std::shared_ptr<eng::Material> material) {
  if (!HasSlot()) return;
  eng::MeshRenderer& r = *targetRenderer;
  // This is a copy of the whole list. One entry changes and the others go back as they were,
  // because SetMaterials takes the complete list.
  std::vector<std::shared_ptr<eng::Material>> list = r.materials();
  list[static_cast<size_t>(materialIndex)] = std::move(material);
  r.SetMaterials(std::move(list));
}

void MaterialAction::OnFirstFrame() {
  if (!targetRenderer) targetRenderer = object().GetComponent<eng::MeshRenderer>();
  if (HasSlot()) {
    // Must come before the slot is read below. It may replace a shared material with the
    // renderer's own instance, and that instance is what a SwapMaterial reset has to put back.
    eng::Material* m = SlotMaterial();
    originalMaterial_ = targetRenderer->sharedMaterials()[static_cast<size_t>(materialIndex)];
    if (m && m->HasProperty(propertyName)) {
      if (actionType == MaterialActionType::SetColor || actionType == MaterialActionType::FadeAlpha)
        originalColor_ = m->GetColor(propertyName);
      else if (actionType == MaterialActionType::SetFloat)
        originalFloat_ = m->GetFloat(propertyName);
    } else if (m) {
      m->ReserveProperties(m->properties().size() + 1);  // the firing adds it without allocating
    }
  }
  // Runs last so that the originals are already recorded if the base class fires the action from
  // here.
  TriggerableBase::OnFirstFrame();
}

// Leaves the property at its value of the moment instead of jumping to the target. Both entry
// points call it whether or not a tween is running.
void MaterialAction::StopTween() {
  activeTween.Kill(false);
  activeTween.reset();
}

void MaterialAction::AnimateColor(eng::Color target) {
  eng::Material* m = SlotMaterial();
  if (!m) return;
  if (!(animate && duration > 0)) {
    m->SetColor(propertyName, target);
    return;
  }
  // Bound to this action and reading the slot afresh on every step, so the tween never writes
  // into a material the slot no longer holds.
  activeTween = eng::Tweens()
                    .To(
                        *this,
                        [](MaterialAction& a) {
                          eng::Material* s = a.SlotMaterial();
                          // The zero colour is a stand-by for a slot that has gone; the setter
                          // below then finds no material either and writes nothing.
                          return s ? s->GetColor(a.propertyName) : eng::Color{0, 0, 0, 0};
                        },
                        [](MaterialAction& a, eng::Color c) {
                          if (eng::Material* s = a.SlotMaterial()) s->SetColor(a.propertyName, c);
                        },
                        target, duration)
                    .SetEase(easeType);
}

// Works like AnimateColor for a float. If a tween from 0 to 1 is cut off at 0.6 by a reset, the
// new tween runs from 0.6 back to 0 and again takes the full duration.
void MaterialAction::AnimateFloat(float target) {
  eng::Material* m = SlotMaterial();
  if (!m) return;
  if (!(animate && duration > 0)) {
    m->SetFloat(propertyName, target);
    return;
  }
  activeTween = eng::Tweens()
                    .To(
                        *this,
                        [](MaterialAction& a) {
                          eng::Material* s = a.SlotMaterial();
                          return s ? s->GetFloat(a.propertyName) : 0.f;
                        },
                        [](MaterialAction& a, float v) {
                          if (eng::Material* s = a.SlotMaterial()) s->SetFloat(a.propertyName, v);
                        },
                        target, duration)
                    .SetEase(easeType);
}

void MaterialAction::PerformTriggerAction(TriggerEventData&) {
  // Comes before the switch so that an older tween cannot go on overwriting what this firing sets.
  // It also happens when the firing then changes nothing, for example with no texture assigned.
  StopTween();
  switch (actionType) {
    case MaterialActionType::SetColor:
    case MaterialActionType::FadeAlpha:
      AnimateColor(colorValue);
      return;
    case MaterialActionType::SetFloat:
      AnimateFloat(floatValue);
      return;
    case MaterialActionType::SetTexture:
      if (!textureValue) return;
      if (eng::Material* m = SlotMaterial()) m->SetTexture(propertyName, textureValue);
      return;
    case MaterialActionType::SwapMaterial:
      if (newMaterial) PutInSlot(newMaterial);
      return;
  }
}

void MaterialAction::PerformResetAction() {
  StopTween();
  switch (actionType) {
    case MaterialActionType::SetColor:
    case MaterialActionType::FadeAlpha:
      AnimateColor(originalColor_);
      return;
    case MaterialActionType::SetFloat:
      AnimateFloat(originalFloat_);
      return;
    case MaterialActionType::SwapMaterial:
      // Null when the slot was empty or absent on the first frame; the slot is then left as it is.
      if (originalMaterial_) PutInSlot(originalMaterial_);
      return;
    case MaterialActionType::SetTexture:
      return;
  }
}

}  // namespace TriggerSystem
