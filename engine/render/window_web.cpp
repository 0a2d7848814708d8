// The browser backend of the game window: a WebGL 2 context on the page's canvas (#canvas), and
// the page's touches, mouse, keys, focus and visibility through emscripten's HTML5 API.
//
// The browser calls the event callbacks between frames; they are queued and handed to the input
// module by Pump, at the frame's input poll, as the desktop backend does with its event queue.
// Page visibility is the exception: a hidden page gets no more frames, so the engine's pause hook
// runs at once (while the page can still save), and again when the page shows.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";

Key KeyOfCode(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
    return code[5] == '0' ? Key::Digit0 : static_cast<Key>(static_cast<int>(Key::Digit1) + (code[5] - '1'));
  struct Named {
    const char* code;
    Key key;
  };
  static constexpr Named kNamed[] = {
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"Space", Key::Space},
      {"Escape", Key::Escape},
      {"ShiftLeft", Key::LeftShift},
      {"ShiftRight", Key::RightShift},
      {"ControlLeft", Key::LeftControl},
      {"Enter", Key::Return},
      {"Tab", Key::Tab},
      {"Backspace", Key::Backspace},
      {"F1", Key::F1},
      {"F2", Key::F2},
      {"F3", Key::F3},
      {"F4", Key::F4},
  };
  for (const Named& n : kNamed)
    if (std::strcmp(code, n.code) == 0) return n.key;
  return Key::None;
}

}  // namespace

struct Window::Web {
  enum class Kind { Key, PointerDown, PointerMove, PointerUp, FingerDown, FingerMove, FingerUp, Focus };
  struct Event {
    Kind kind;
    long long id = 0;  // finger id, or the key
    bool down = false;
    glm::vec2 css{0};  // position in CSS pixels from the canvas's top-left corner
  };
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::vector<Event> events;
  Engine* engine = nullptr;  // known from the first Pump on
  bool mouseDown = false;
  glm::vec2 lastMouse{0};

  void Push(Kind kind, long long id, bool down, glm::vec2 css) { events.push_back({kind, id, down, css}); }
};

namespace {

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* web = static_cast<Window::Web*>(user);
  Key k = KeyOfCode(e->code);
  if (k == Key::None) return EM_FALSE;  // the page keeps keys the game does not use
  if (!e->repeat)
    web->Push(Window::Web::Kind::Key, static_cast<long long>(k), type == EMSCRIPTEN_EVENT_KEYDOWN, {});
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* web = static_cast<Window::Web*>(user);
  glm::vec2 p(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  using K = Window::Web::Kind;
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) return EM_FALSE;
      web->mouseDown = true;
      web->Push(K::PointerDown, 0, true, p);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0 || !web->mouseDown) return EM_FALSE;
      web->mouseDown = false;
      web->Push(K::PointerUp, 0, false, p);
      break;
    case EMSCRIPTEN_EVENT_MOUSELEAVE:
      // A button released outside the canvas is never seen: leaving ends the press where it left.
      if (web->mouseDown) web->Push(K::PointerUp, 0, false, web->lastMouse);
      web->mouseDown = false;
      return EM_FALSE;
    default:
      web->Push(K::PointerMove, 0, false, p);
      break;
  }
  web->lastMouse = p;
  return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* web = static_cast<Window::Web*>(user);
  using K = Window::Web::Kind;
  K kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? K::FingerDown
           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? K::FingerMove
                                                : K::FingerUp;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    web->Push(kind, static_cast<long long>(t.identifier), kind != K::FingerUp,
              {static_cast<float>(t.targetX), static_cast<float>(t.targetY)});
  }
  return EM_TRUE;  // no mouse events made up from the touches, no scrolling or zooming
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
  static_cast<Window::Web*>(user)->Push(Window::Web::Kind::Focus, 0, type == EMSCRIPTEN_EVENT_FOCUS, {});
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  auto* web = static_cast<Window::Web*>(user);
  if (web->engine) web->engine->SetPaused(e->hidden != 0);
  return EM_FALSE;
}

// The window hearing the page's events, null while there is none.
Window::Web* listening = nullptr;

// Starts (or stops) hearing the page's events for `web`.
void Listen(Window::Web* web, bool on) {
  listening = on ? web : nullptr;
  void* user = on ? web : nullptr;
  auto cb = [on](auto f) { return on ? f : nullptr; };
  const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(page, user, EM_TRUE, cb(OnKey));
  emscripten_set_keyup_callback(page, user, EM_TRUE, cb(OnKey));
  emscripten_set_mousedown_callback(kCanvas, user, EM_TRUE, cb(OnMouse));
  emscripten_set_mouseup_callback(kCanvas, user, EM_TRUE, cb(OnMouse));
  emscripten_set_mousemove_callback(kCanvas, user, EM_TRUE, cb(OnMouse));
  emscripten_set_mouseleave_callback(kCanvas, user, EM_TRUE, cb(OnMouse));
  emscripten_set_touchstart_callback(kCanvas, user, EM_TRUE, cb(OnTouch));
  emscripten_set_touchmove_callback(kCanvas, user, EM_TRUE, cb(OnTouch));
  emscripten_set_touchend_callback(kCanvas, user, EM_TRUE, cb(OnTouch));
  emscripten_set_touchcancel_callback(kCanvas, user, EM_TRUE, cb(OnTouch));
  emscripten_set_focus_callback(page, user, EM_TRUE, cb(OnFocus));
  emscripten_set_blur_callback(page, user, EM_TRUE, cb(OnFocus));
  emscripten_set_visibilitychange_callback(user, EM_TRUE, cb(OnVisibility));
}

// The canvas's shown size in CSS pixels and the screen's pixel density, as the page's resize
// observer last reported them: reading the layout from the frame would make the browser work it
// out again on every frame.
struct CanvasSize {
  double cssW = 0, cssH = 0, ratio = 1;
  bool changed = true;
};
CanvasSize canvasSize;

EM_JS(void, WatchCanvasSize, (), {
  const canvas = document.querySelector('#canvas');
  if (!canvas) return;
  const report = () => {
    const r = canvas.getBoundingClientRect();
    Module['_traproad_canvas_resized'](r.width, r.height, window.devicePixelRatio || 1);
  };
  if (typeof ResizeObserver === 'function') new ResizeObserver(report).observe(canvas);
  // A changed density (zoom, another screen) comes with a resize of the page, not of the canvas.
  window.addEventListener('resize', report);
  report();
});

// Most pixels of the drawing buffer: a phone's screen (412 x 915 CSS pixels at a density of
// 2.625 is 2.6 million) is drawn at a lower density, scaled up by the browser, rather than
// spending the GPU's time and memory on pixels the eye barely tells apart.
constexpr double kMaxDensity = 2.0;
constexpr double kMaxPixels = 2.0e6;

// The drawing buffer's size for the shown size: the CSS size times the density, with the
// density capped so the buffer stays within kMaxDensity and kMaxPixels.
glm::ivec2 BufferSize(double cssW, double cssH, double ratio) {
  if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1;
  if (!(cssW > 0) || !std::isfinite(cssW)) cssW = 1;
  if (!(cssH > 0) || !std::isfinite(cssH)) cssH = 1;
  ratio = std::min(ratio, kMaxDensity);
  const double area = cssW * cssH * ratio * ratio;
  if (area > kMaxPixels) ratio *= std::sqrt(kMaxPixels / area);
  auto px = [&](double css) {
    double v = std::floor(css * ratio);
    return v >= 1 ? static_cast<int>(std::min(v, 8192.0)) : 1;
  };
  return {px(cssW), px(cssH)};
}

// Keeps the canvas's drawing buffer at the size for its shown size, when that changed.
void FitCanvas() {
  if (!canvasSize.changed) return;
  canvasSize.changed = false;
  glm::ivec2 want = BufferSize(canvasSize.cssW, canvasSize.cssH, canvasSize.ratio);
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  if (w != want.x || h != want.y) emscripten_set_canvas_element_size(kCanvas, want.x, want.y);
}

}  // namespace

// The page's own lifecycle events (pagehide, freeze, resume; web/index.html) pause or resume the
// game: a page going away asks for the pause hook's saves before it copies the saved files,
// since its listeners run before this window's visibility callback.
extern "C" EMSCRIPTEN_KEEPALIVE void traproad_page_paused(int paused) {
  if (listening && listening->engine) listening->engine->SetPaused(paused != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void traproad_canvas_resized(double cssW, double cssH, double ratio) {
  if (cssW == canvasSize.cssW && cssH == canvasSize.cssH && ratio == canvasSize.ratio) return;
  canvasSize = {cssW, cssH, ratio, true};
}

std::unique_ptr<Window> Window::Open(const WindowSettings&, std::string& error) {
  std::unique_ptr<Window> w(new Window());
  w->web_ = new Web();
  Web* web = w->web_;
  emscripten_get_element_css_size(kCanvas, &canvasSize.cssW, &canvasSize.cssH);
  canvasSize.ratio = emscripten_get_device_pixel_ratio();
  canvasSize.changed = true;
  WatchCanvasSize();
  FitCanvas();
  // A phone or tablet (touch first, a small screen): the renderer keeps its targets light there.
  w->handheld_ = EM_ASM_INT({
    const touch = (window.matchMedia && matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
    return touch && Math.min(screen.width, screen.height) < 1100;
  }) != 0;

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  // The renderer draws into its own targets and copies only the colour to the canvas.
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attrs.enableExtensionsByDefault = EM_TRUE;
  web->context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (web->context <= 0) {
    error = "this browser cannot make a WebGL 2 context";
    return nullptr;  // the destructor removes what was made
  }
  emscripten_webgl_make_context_current(web->context);
  w->vsync_ = true;  // frames come on the browser's animation frames

  Listen(web, true);

  const GameArea a = w->gameArea();
  Screen::SetSize(a.size.x, a.size.y);
  return w;
}

Window::~Window() {
  if (!web_) return;
  Listen(web_, false);
  if (web_->context > 0) emscripten_webgl_destroy_context(web_->context);
  delete web_;
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return {w > 0 ? w : 1, h > 0 ? h : 1};
}

glm::vec2 Window::ToScreen(float x, float y) const {
  const double cssW = canvasSize.cssW, cssH = canvasSize.cssH;
  glm::ivec2 d = drawableSize();
  float sx = cssW > 0 ? static_cast<float>(d.x / cssW) : 1.f;
  float sy = cssH > 0 ? static_cast<float>(d.y / cssH) : 1.f;
  return ToGameArea({x * sx, static_cast<float>(d.y) - y * sy});
}

void Window::Pump(Engine& engine, Input* input) {
  web_->engine = &engine;
  FitCanvas();
  using K = Web::Kind;
  for (const Web::Event& e : web_->events) {
    if (e.kind == K::Focus) {
      engine.SetFocused(e.down);
      continue;
    }
    if (!input) continue;
    glm::vec2 p = ToScreen(e.css.x, e.css.y);
    switch (e.kind) {
      case K::Key:
        input->KeyEvent(static_cast<Key>(e.id), e.down);
        break;
      case K::PointerDown:
        input->PointerDown(kMousePointer, p);
        break;
      case K::PointerMove:
        input->MouseMoved(p);
        input->PointerMove(kMousePointer, p);
        break;
      case K::PointerUp:
        input->PointerUp(kMousePointer, p);
        break;
      case K::FingerDown:
        input->PointerDown(FingerPointer(e.id, true), p);
        break;
      case K::FingerMove:
        if (int id = FingerPointer(e.id, false); id >= 0) input->PointerMove(id, p);
        break;
      case K::FingerUp:
        if (int id = FingerPointer(e.id, false); id >= 0) {
          input->PointerUp(id, p);
          fingers_.erase(e.id);
        }
        break;
      default:
        break;
    }
  }
  web_->events.clear();
  const GameArea a = gameArea();
  Screen::SetSize(a.size.x, a.size.y);
}

void Window::Swap() {
  // The browser shows the drawing buffer when the animation frame's callback returns.
}

}  // namespace eng
