/*
 * Wraps an SDL window and its OpenGL context, and turns SDL events into engine and input calls.
 * Open sets hints, starts SDL, then makes the window and the context, in that order, because each
 * step depends on the one before. Pump drains the event queue: quit, focus and pause go to the
 * engine, keys and pointers to the input module when there is one. Mouse and finger positions are
 * brought to drawable pixels with the origin at the bottom left, then passed through ToGameArea.
 * Open and Pump both end by publishing the game area's size to Screen.
 */
#include "engine/render/window.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"

namespace eng {

namespace {

SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }

// Scancodes name physical key positions, so the mapping does not follow the keyboard layout. The
// two range shortcuts need Key::A to Z and Key::Digit1 to 9 to be consecutive. SDL places 0 after
// 9, which is why it has a case of its own.
Key KeyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  switch (s) {
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    // The back button on Android arrives as this scancode, so it acts as Escape.
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_F1:
      return Key::F1;
    case SDL_SCANCODE_F2:
      return Key::F2;
    case SDL_SCANCODE_F3:
      return Key::F3;
    case SDL_SCANCODE_F4:
      return Key::F4;
    default:
      return Key::None;
  }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& s, std::string& error) {
  // Touches must not also arrive as mouse clicks (and the other way round).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL would otherwise turn interrupt and terminate signals into quit events. It reads this hint
  // while starting up, so it must be set before the init call.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  const char* driver = SDL_GetCurrentVideoDriver();
  // These drivers have no display to wait for, so vsync is not requested on them below.
  w->headlessDriver_ = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);

  // The attributes must be set before the window is created, since SDL chooses the window's pixel
  // format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (s.resizable ? SDL_WINDOW_RESIZABLE : 0);
  int width = s.width > 0 ? s.width : 540, height = s.height > 0 ? s.height : 960;
  w->window_ =
      SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(Sdl(w->window_));
  if (!w->context_) {
    error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  SDL_GL_MakeCurrent(Sdl(w->window_), static_cast<SDL_GLContext>(w->context_));
  if (s.vsync && !w->headlessDriver_) {
    // Adaptive sync first, then plain sync.
    w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  // Publishing the size now means code that runs before the first Pump already reads the real
  // area, not Screen's default.
  const GameArea a = w->gameArea();
  Screen::SetSize(a.size.x, a.size.y);
  return w;
}

// This also runs when Open gives up after a failed context, so the handles are tested. The context
// goes before the window it was made for.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(Sdl(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Sdl(window_), &w, &h);
  // If the drawable reports no size, the window's size stands in; the floor of 1 keeps later
  // divisions and aspect ratios finite.
  if (w <= 0 || h <= 0) SDL_GetWindowSize(Sdl(window_), &w, &h);
  return {w > 0 ? w : 1, h > 0 ? h : 1};
}

// Mouse events use window units with y down, while a high-density display has more pixels than
// units. With a 400 x 800 window and an 800 x 1600 drawable, (100, 200) scales to (200, 400) and
// flips to (200, 1200).
glm::vec2 Window::ToScreen(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(Sdl(window_), &ww, &wh);
  glm::ivec2 d = drawableSize();
  float sx = ww > 0 ? static_cast<float>(d.x) / static_cast<float>(ww) : 1.f;
  float sy = wh > 0 ? static_cast<float>(d.y) / static_cast<float>(wh) : 1.f;
  return ToGameArea({x * sx, static_cast<float>(d.y) - y * sy});
}

void Window::Pump(Engine& engine, Input* input) {
  SDL_Event e;
  glm::ivec2 d = drawableSize();
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.Quit();
        break;
      case SDL_WINDOWEVENT:
        // Losing focus and being minimised are separate states: the first only clears the focus
        // flag, the second pauses the engine.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
          engine.Quit();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          engine.SetFocused(false);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          engine.SetFocused(true);
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          engine.SetPaused(true);
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
          engine.SetPaused(false);
        break;
      // Mobile systems send these in place of minimise and restore, so they lead to the same pause
      // calls.
      case SDL_APP_WILLENTERBACKGROUND:
        engine.SetPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        engine.SetPaused(false);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key counts as one press. Keys without a mapping are
        // still passed on, as Key::None.
        if (input && !e.key.repeat) input->KeyEvent(KeyOf(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        // Mouse events that SDL made from touches are skipped, or one finger would act as two
        // pointers.
        if (input && e.motion.which != SDL_TOUCH_MOUSEID) {
          glm::vec2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          input->MouseMoved(p);
          input->PointerMove(kMousePointer, p);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (input && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          glm::vec2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
          if (e.type == SDL_MOUSEBUTTONDOWN)
            input->PointerDown(kMousePointer, p);
          else
            input->PointerUp(kMousePointer, p);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!input) break;
        // Finger positions are fractions of the window with y down. On a 1000 x 2000 drawable,
        // (0.25, 0.1) becomes (250, 1800).
        const glm::vec2 p =
            ToGameArea({e.tfinger.x * static_cast<float>(d.x), (1.f - e.tfinger.y) * static_cast<float>(d.y)});
        long long finger = static_cast<long long>(e.tfinger.fingerId);
        // Only a touch-down passes true to FingerPointer. A move or lift whose lookup gives a
        // negative id is ignored.
        if (e.type == SDL_FINGERDOWN) {
          input->PointerDown(FingerPointer(finger, true), p);
        } else if (int id = FingerPointer(finger, false); id >= 0) {
          if (e.type == SDL_FINGERMOTION) {
            input->PointerMove(id, p);
          } else {
            input->PointerUp(id, p);
            // The entry is dropped after the lift is reported, so an ended touch leaves nothing
            // behind in fingers_.
            fingers_.erase(finger);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  // Set after the queue is empty, so a resize handled in this call is seen by whatever reads
  // Screen next.
  const GameArea a = gameArea();
  Screen::SetSize(a.size.x, a.size.y);
}

// With vsync on, this call may block until the display is ready, which is what paces the frames.
void Window::Swap() {
  SDL_GL_SwapWindow(Sdl(window_));
}

}  // namespace eng
