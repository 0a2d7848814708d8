#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context. It also turns the platform's
// events into engine and input events: closing the window asks the engine to quit; keys, the
// mouse and fingers go to the input module; losing focus or being minimised reach the engine's
// focus and pause hooks.
//
// Works under SDL_VIDEODRIVER=offscreen (no display at all) as well as with a real display.
//
// The browser build has its own backend (window_web.cpp): a WebGL 2 context on the page's canvas,
// with the page's touches, mouse, keys, focus and visibility turned into the same events.
//
// The game is laid out for portrait phones, from 9:21 up to the widest, a foldable's 4:5. A
// window wider than that (a turned phone, a desktop window) shows the game in a 4:5 column in its
// middle with bars at the sides: the game area. Everything the game sees of the screen is that
// area: its size is the screen size, pointer positions are measured from its bottom-left corner
// (a press on a bar lies outside the game's screen and hits nothing).
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

namespace eng {

class Engine;
class Input;

// Where the game is drawn inside a drawable area of `drawable` pixels (origin from the bottom-left).
struct GameArea {
  glm::ivec2 origin{0};
  glm::ivec2 size{1};
};
// The widest shape the game is laid out for, width over height.
inline constexpr int kWidestAspectW = 4, kWidestAspectH = 5;
// The whole area when it is no wider than 4:5, else a centred 4:5 column of its full height.
// Sizes below 1 pixel count as 1.
GameArea GameAreaOf(glm::ivec2 drawable);

struct WindowSettings {
  std::string title = "traproad";
  int width = 540;  // portrait, like a phone (the window's size in screen coordinates)
  int height = 960;
  bool vsync = true;
  bool resizable = true;
};

class Window {
 public:
  // Opens the window and makes its GL context current. Null (with the reason in `error`) when
  // the platform cannot give one.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // ---- events ----
  // The window pumps its events into the engine's input module as that module's event pump, so
  // the input module's own poll hands them over and everything after it in the frame sees them,
  // whatever order the modules were added in. ConnectInput makes the window that pump when the
  // engine has an input module and the window is not its pump yet; true when it is.
  bool ConnectInput(Engine& engine);
  // The frame's input poll, called by the module that owns the window (the renderer's
  // PollInput). Connected, it does nothing (the input module's poll pumps). Else an input module
  // added since gets the window as its pump and this frame's events at once; without one the
  // events are handled here all the same, so closing the window still quits.
  void PollInput(Engine& engine);

  void Swap();

  // The size of the area drawn into, in pixels (can differ from the window size on high-density
  // screens).
  glm::ivec2 drawableSize() const;
  // The game's part of the drawable area (see the top of this file).
  GameArea gameArea() const { return GameAreaOf(drawableSize()); }
  bool vsync() const { return vsync_; }
  // True with a driver that shows nothing (offscreen): frames are then paced by the caller.
  bool headlessDriver() const { return headlessDriver_; }
  // True on a phone's or tablet's screen (the browser build on a touch-first device): the
  // renderer chooses lighter targets there.
  bool handheld() const { return handheld_; }

  struct Web;  // the browser backend's state (events gathered between frames)

 private:
  Window() = default;
  // A window position (top-left origin, window coordinates) in game-area pixels, y up.
  glm::vec2 ToScreen(float windowX, float windowY) const;
  // A drawable-area position (pixels, y up) in game-area pixels.
  glm::vec2 ToGameArea(glm::vec2 drawablePoint) const;
  int FingerPointer(long long finger, bool create);
  // Handles every pending platform event (each backend its own). Input events go to `input`
  // (when there is one).
  void Pump(Engine& engine, Input* input);
  // Pump, then the screen size made current for the widget module.
  void PumpInto(Engine& engine, Input* input);

  void* window_ = nullptr;  // SDL_Window
  void* context_ = nullptr;
  Web* web_ = nullptr;
  bool vsync_ = false;
  bool headlessDriver_ = false;
  bool handheld_ = false;
  bool inputConnected_ = false;
  std::map<long long, int> fingers_;  // platform finger id -> pointer id
};

}  // namespace eng
