#pragma once
// The renderer: the window plus a forward OpenGL 3.3 renderer, as an engine module.
//
// Every frame (the module's Render step) it draws, for each enabled camera in depth order: the
// sky gradient (or the camera's background colour), every live MeshRenderer inside the view
// (opaque ones first, batched; see-through ones after, back to front), lit by the brightest
// Light and the Environment's ambient light, with a shadow map from that light over the part of
// the world near the camera and distance fog; then particle systems and trail renderers; then
// the widgets; then, while the debug overlay is on (F1 toggles it), the debug drawing and the
// frame's figures (see debug_stats.h). Screenshots asked for with RequestScreenshot are written
// as PNG files from the finished frame.
//
// The window it owns pumps the platform's events into the input module (see
// Window::ConnectInput); the renderer's input poll only hands the frame's poll to the window.
//
// Headless runs add no renderer: nothing here is needed for the game to run.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/debug_draw.h"
#include "engine/render/debug_stats.h"
#include "engine/render/window.h"

namespace eng {

struct UiDrawList;
class UiTextureStore;
namespace render {
struct Gpu;
}

struct RendererSettings {
  WindowSettings window;
  // Negative values choose by the GPU: on graphics hardware 4x multisampling and a 2048 pixel
  // shadow map; on a software rasteriser (where multisampling costs more than the whole rest of
  // the frame) no multisampling, edge smoothing instead, and a 1024 pixel shadow map; on a
  // phone's screen (Window::handheld) 2x multisampling and a 1024 pixel shadow map, which would
  // otherwise be the largest target of the frame, for a GPU that shares memory and power.
  int msaaSamples = -1;    // 0 or 1: no multisampling
  int shadowMapSize = -1;  // pixels per side; 0 turns shadows off
  int smoothEdges = -1;    // a post pass that softens jagged edges: 1 on, 0 off
};

struct RenderStats {
  int drawCalls = 0;
  int renderersDrawn = 0;   // after culling, summed over cameras
  int renderersCulled = 0;  // outside every camera's view
  long long triangles = 0;
};

class Renderer : public EngineModule {
 public:
  // Opens the window and prepares the GPU side. Null (with the reason logged and, when given,
  // in `error`) when no window or no OpenGL 3.3 context can be had.
  static std::unique_ptr<Renderer> Create(Engine& engine, const RendererSettings& settings = {},
                                          std::string* error = nullptr);
  ~Renderer() override;

  void PollInput() override;
  void Render() override;

  // Writes the frame drawn at the first Render whose real (unscaled) time has reached `time`
  // to `file` as a PNG. Any number may be pending.
  void RequestScreenshot(std::string file, double time);
  size_t pendingScreenshots() const;
  // Screenshots written so far.
  size_t screenshotsWritten() const { return shotsWritten_; }
  // Gives up the screenshots still waiting (the run is over before their time), each with a
  // warning; returns how many there were.
  size_t AbandonScreenshots();
  // The last finished frame as RGBA bytes, top row first.
  bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
  static bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height);

  DebugDraw& debug() { return debug_; }
  bool debugOverlay() const { return overlay_; }
  void SetDebugOverlay(bool on) { overlay_ = on; }
  const DebugStatsLabel& debugStats() const { return statsLabel_; }

  // The widget layer's per-frame output, drawn over the scene. Both must outlive their
  // installation; null removes the layer. Without one the renderer draws the engine's widget
  // module (UiSystem) when there is one, and keeps its screen size current.
  void SetUiLayer(const UiDrawList* list, const UiTextureStore* textures);

  // The display paces frames (vsync): the frame loop need not sleep.
  bool pacesFrames() const;
  Window& window() { return *window_; }
  const RenderStats& stats() const { return stats_; }

 private:
  Renderer(Engine& engine, std::unique_ptr<Window> window);
  // Writes the screenshots whose time has come from the finished frame.
  void TakeScreenshots();

  Engine& engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<render::Gpu> gpu_;
  DebugDraw debug_;
  DebugStatsLabel statsLabel_{engine_};
  bool overlay_ = false;
  RenderStats stats_;
  struct Shot {
    std::string file;
    double time;
  };
  std::vector<Shot> shots_;
  size_t shotsWritten_ = 0;
  const UiDrawList* uiList_ = nullptr;
  const UiTextureStore* uiTextures_ = nullptr;
};

}  // namespace eng
