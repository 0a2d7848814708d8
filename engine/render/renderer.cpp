/*
 * Owns the window and the GPU resources, and drives a frame from input to display. Render sizes
 * the targets to the game area, runs the passes over one FrameView, then takes due screenshots and
 * presents. Requested screenshots wait in shots_ until the engine's unscaled time reaches them;
 * those still waiting at the end are logged and dropped. The widget layer is either the installed
 * list or one built by the engine's UI module.
 */
#include "engine/render/renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_pass.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"

namespace eng {

// The window opens first because the constructor and Gpu::Init both make GL calls. Either failure
// leaves its reason in `why`, which is logged and, when `error` is not null, copied there; a
// half-made renderer is destroyed on leaving the block.
std::unique_ptr<Renderer> Renderer::Create(Engine& engine, const RendererSettings& settings,
                                           std::string* error) {
  std::string why;
  auto window = Window::Open(settings.window, why);
  if (window) {
    auto r = std::unique_ptr<Renderer>(new Renderer(engine, std::move(window)));
    r->gpu_ = std::make_unique<render::Gpu>();
    if (r->gpu_->Init(settings, r->window_->handheld(), why)) {
      render::WarmUp(*r->gpu_);
      return r;
    }
  }
  Log::Error("Renderer: " + why);
  if (error) *error = why;
  return nullptr;
}

Renderer::Renderer(Engine& engine, std::unique_ptr<Window> window)
    : engine_(engine), window_(std::move(window)) {
  Log::Info(std::string("Renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
            ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  window_->ConnectInput(engine_);
}

void Renderer::PollInput() {
  window_->PollInput(engine_);
}

Renderer::~Renderer() {
  AbandonScreenshots();
  // The input module keeps the window as its pump, never run again: modules are destroyed
  // together with the engine, after the last frame.
  gpu_.reset();
}

// Returns how many requests were dropped; a second call finds the list empty and returns 0, so the
// destructor can call it again.
size_t Renderer::AbandonScreenshots() {
  for (auto& s : shots_)
    Log::Warning("Screenshot " + s.file + " at " + std::to_string(s.time) +
                 " s was not taken: the run ended first");
  const size_t n = shots_.size();
  shots_.clear();
  return n;
}

void Renderer::RequestScreenshot(std::string file, double time) {
  shots_.push_back({std::move(file), time});
}
size_t Renderer::pendingScreenshots() const {
  return shots_.size();
}
// True only when vsync is on and the driver is not headless.
bool Renderer::pacesFrames() const {
  return window_->vsync() && !window_->headlessDriver();
}

void Renderer::SetUiLayer(const UiDrawList* list, const UiTextureStore* textures) {
  uiList_ = list;
  uiTextures_ = textures;
}

// Gives tightly packed RGBA rows, top row first. On false, before any target exists, the outputs
// are left untouched.
bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  render::Gpu& g = *gpu_;
  if (!g.resolveFbo) return false;
  width = g.width;
  height = g.height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo());
  // Rows are packed without padding, matching the row stride used in the copy below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // A pillarboxed frame is shown between bars: the picture is the whole window, as shown (a
  // frame drawn before the window changed size is given alone).
  const GameArea area = window_->gameArea();
  // The frame's size must equal the current game area for that area's origin to apply to it.
  const bool placed = area.size == glm::ivec2(width, height);
  const glm::ivec2 full = placed ? window_->drawableSize() : glm::ivec2(width, height);
  const glm::ivec2 at = placed ? area.origin : glm::ivec2(0);
  rgba.assign(static_cast<size_t>(full.x) * static_cast<size_t>(full.y) * 4, 255);
  if (full != glm::ivec2(width, height)) {
    const uint8_t bar[4] = {static_cast<uint8_t>(std::lround(render::kBars.r * 255)),
                            static_cast<uint8_t>(std::lround(render::kBars.g * 255)),
                            static_cast<uint8_t>(std::lround(render::kBars.b * 255)), 255};
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], bar, 4);
  }
  const size_t row = static_cast<size_t>(width) * 4, fullRow = static_cast<size_t>(full.x) * 4;
  // GL counts rows from the bottom and the output from the top, so the origin is converted here
  // and each row is flipped. An 800 x 600 frame at (100, 0) in a 1000 x 600 window has top = 0;
  // output row 0 takes raw row 599 and starts at byte 400.
  const int top = full.y - at.y - height;  // rows above the frame, top row first
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(top + y) * fullRow + static_cast<size_t>(at.x) * 4],
                &raw[static_cast<size_t>(height - 1 - y) * row], row);
  width = full.x;
  height = full.y;
  return true;
}

// The size check keeps the encoder from reading past the buffer: 2 x 2 needs exactly 16 bytes. An
// empty image is refused too.
bool Renderer::WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

void Renderer::Render() {
  render::Gpu& g = *gpu_;
  ++g.frame;
  // The label shows the previous frame's numbers, as this frame's are counted from zero while it
  // is drawn.
  const RenderStats lastFrame = stats_;
  stats_ = {};
  if (Input* in = engine_.GetModule<Input>(); in && in->Pressed(Key::F1)) overlay_ = !overlay_;
  statsLabel_.Update(overlay_, lastFrame);

  // Everything is drawn at the game area's size and put in its place when the frame is shown.
  const GameArea area = window_->gameArea();
  Screen::SetSize(area.size.x, area.size.y);
  if (!g.EnsureTargets(area.size.x, area.size.y)) {
    Log::Error("Renderer: cannot make a frame buffer of " + std::to_string(area.size.x) + " x " +
               std::to_string(area.size.y));
    return;
  }
  // Collecting comes before CollectScene because items hold pointers to GPU meshes; none may be
  // dropped between being listed and being drawn.
  if (g.frame % 120 == 0) g.Collect();
  render::FrameView frame;
  frame.size = area.size;
  frame.origin = area.origin;
  frame.aspect = static_cast<float>(area.size.x) / static_cast<float>(area.size.y);
  frame.time = engine_.time().time;
  frame.stats = &stats_;

  // The passes, in order (see render_pass.h).
  render::CollectScene(g, frame);
  render::ShadowPass(g, frame);
  render::ClearPass(g, frame);
  for (Camera* cam : g.cameras) {
    render::CameraView view;
    if (!render::ViewOf(*cam, frame.aspect, view)) continue;
    render::BackgroundPass(g, frame, *cam, view);
    render::ScenePass(g, frame, view);
    render::EffectsPass(g, frame, view);
  }
  // Counted after all cameras have run, so an item hidden from one camera but seen by another is
  // not culled.
  for (uint8_t s : g.seen)
    if (!s) ++stats_.renderersCulled;
  render::ResolvePass(g, frame);
  if (overlay_) {
    CollectDebugDrawing(engine_, debug_);
    if (!g.cameras.empty()) render::DebugPass(g, frame, debug_, *g.cameras.front());
  }
  // Cleared with the overlay off as well, or queued shapes would pile up until it was turned on.
  debug_.Clear();
  // The installed widget layer, else the engine's widget module.
  const UiDrawList* uiList = uiList_;
  const UiTextureStore* uiTextures = uiTextures_;
  // An installed list wins, and the UI module is then neither resized nor built. Otherwise the
  // size is set before the list is built.
  if (!uiList)
    if (UiSystem* ui = engine_.GetModule<UiSystem>()) {
      ui->SetScreenSize(glm::vec2(area.size));
      uiList = &ui->BuildDrawList();
      uiTextures = &ui->textures();
    }
  if (uiList) render::WidgetPass(g, frame, *uiList, uiTextures);
  // Comes after the widgets, so they are in the picture, and before the swap.
  TakeScreenshots();
  render::PresentPass(g, frame, *window_);
}

void Renderer::TakeScreenshots() {
  // The small margin absorbs rounding in summed frame times: at 1.9999995 s a shot asked for at 2
  // s is already due.
  const double t = engine_.time().unscaledTime + 1e-6;
  if (std::none_of(shots_.begin(), shots_.end(), [&](const Shot& s) { return s.time <= t; })) return;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // One read serves every shot due in this frame. If it fails, w and h stay 0, WritePng refuses,
  // and the error is logged.
  ReadFrame(rgba, w, h);
  for (auto it = shots_.begin(); it != shots_.end();) {
    if (it->time > t) {
      ++it;
      continue;
    }
    if (WritePng(it->file, rgba, w, h)) {
      ++shotsWritten_;
      Log::Info("Screenshot written to " + it->file);
    } else
      Log::Error("Cannot write screenshot " + it->file);
    // Erased whether or not the write worked, so a bad path is tried once rather than each frame.
    it = shots_.erase(it);
  }
}

}  // namespace eng
