/*
 * Opens, closes and resets the door leaves by changing only their local x scale. The isOpened flag
 * guards the opening alone, and the tweens run on after the calls return.
 */
#include "Obstacles/WinGate.h"

#include "TriggerSystem/Core/SoundCalls.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"

void WinGate::Reflect(eng::TypeBuilder<WinGate>& t) {
  t.Field("doors", &WinGate::doors);
  t.Field("openDuration", &WinGate::openDuration);
  t.Field("openEase", &WinGate::openEase);
  t.Field("playerLayer", &WinGate::playerLayer);
  t.State("isOpened", &WinGate::isOpened);
  t.Method("OnPlayerEnterTrigger", &WinGate::OnPlayerEnterTrigger);
  t.Method("CloseDoors", &WinGate::CloseDoors);
  t.Method("ResetGate", &WinGate::ResetGate);
}

void WinGate::OnPlayerEnterTrigger() {
  if (!isOpened) OpenDoors();
}

void WinGate::OpenDoors() {
  isOpened = true;
  TriggerSystem::PlaySoundOnce(DOOR_SOUND, 1);
  for (auto& ref : doors)
    if (eng::Object* door = ref.get())
      eng::Tweens().ScaleAxis(door->transform(), 0, OPEN_WIDTH, openDuration).SetEase(openEase);
}

void WinGate::CloseDoors() {
  for (auto& ref : doors) {
    eng::Object* door = ref.get();
    if (!door) continue;
    eng::TweenSystem& tweens = eng::Tweens();
    // The opening tween may still be running; left alive, it would write the same x scale as the
    // closing one.
    tweens.KillTarget(*door);
    tweens.ScaleAxis(door->transform(), 0, 1, CLOSE_DURATION).SetEase(openEase);
  }
}

void WinGate::ResetGate() {
  isOpened = false;
  for (auto& ref : doors) {
    eng::Object* door = ref.get();
    if (!door) continue;
    eng::Tweens().KillTarget(*door);
    glm::vec3 s = door->transform().localScale();
    // Only x is put back, so a leaf keeps its own height and thickness.
    s.x = 1;
    door->transform().SetLocalScale(s);
  }
}
