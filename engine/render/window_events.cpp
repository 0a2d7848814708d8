// The window's part in the frame's input poll, the same for every backend: each backend's Pump
// turns its platform's events into engine and input events; this hands them to the input module.
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace eng {

bool Window::ConnectInput(Engine& engine) {
  if (inputConnected_) return true;
  Input* in = engine.GetModule<Input>();
  if (!in) return false;
  in->SetEventPump([this, &engine, in] { PumpInto(engine, in); });
  inputConnected_ = true;
  return true;
}

void Window::PollInput(Engine& engine) {
  if (inputConnected_) return;
  const bool connected = ConnectInput(engine);
  PumpInto(engine, connected ? engine.GetModule<Input>() : nullptr);
}

void Window::PumpInto(Engine& engine, Input* input) {
  Pump(engine, input);
  // Widgets hit-test in game-area pixels: keep their screen current before any pointer lands.
  if (UiSystem* ui = engine.GetModule<UiSystem>()) ui->SetScreenSize(glm::vec2(gameArea().size));
}

}  // namespace eng
