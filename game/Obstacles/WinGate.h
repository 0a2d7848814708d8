#pragma once
// The gate at the end of every level. When the player comes near (WinGateTrigger), the door
// leaves open by shrinking sideways to 10 % of their width with a door sound; the win animation
// closes them again behind the player (CloseDoors). The goal collider on the win layer sits on
// the object that carries this component, since the win animation looks for the gate on exactly
// the touched object.
//
// States: closed -> opened by the first player entry -> doors closed again by CloseDoors while
// the gate stays marked as opened, so the trigger never opens it twice. ResetGate returns it to
// closed at once. Each level start builds a fresh gate from the level's template.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/math/ease.h"

class WinGate : public eng::Component {
 public:
  static constexpr const char* DOOR_SOUND = "DoorOpen";
  static constexpr float OPEN_WIDTH = 0.1f;     // local x scale of an open door leaf
  static constexpr float CLOSE_DURATION = 0.3f;
  static void Reflect(eng::TypeBuilder<WinGate>& t);

  eng::LayerMask PlayerLayer() const { return playerLayer; }
  bool IsOpened() const { return isOpened; }

  // Opens the doors unless the gate has opened already.
  void OnPlayerEnterTrigger();
  // Stops any running door tween and closes the doors in 0.3 s from where they are.
  void CloseDoors();
  // Doors to full width at once; the gate counts as closed again.
  void ResetGate();

  // ---- designer settings ----
  std::vector<eng::Ref<eng::Object>> doors;  // door leaves; empty entries are skipped
  float openDuration = 1;
  eng::Ease openEase = eng::Ease::InBack;  // opening and closing
  eng::LayerMask playerLayer;              // layers whose objects open the gate

 private:
  void OpenDoors();

  bool isOpened = false;
};
