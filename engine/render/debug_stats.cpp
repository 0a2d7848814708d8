/*
 * Gathers one frame's timing, physics and drawing figures and shows them as text on a small
 * overlay canvas. Update refreshes the figures whether or not the overlay is shown, so they are
 * current when it appears; the canvas is built on demand and afterwards only switched on and off.
 * Timing is averaged over a window, while the other figures are replaced on every call.
 */
#include "engine/render/debug_stats.h"

#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/physics/physics_world.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

namespace eng {

namespace {
constexpr double kAverageSeconds = 0.5;
}  // namespace

std::string DebugStatsText(const DebugFigures& f) {
  return Format("frame {0:F1} ms  {1:F0} fps\n", f.frameMs, f.fps) +
         Format("physics {0} bodies  {1} colliders  2D {2}/{3}  steps {4}\n", f.bodies, f.colliders,
                f.bodies2D, f.colliders2D, f.physicsSteps) +
         Format("draw {0} calls  {1} drawn  {2} culled  {3} triangles", f.drawCalls, f.drawn, f.culled,
                f.triangles);
}

void DebugStatsLabel::Update(bool shown, const RenderStats& lastFrame) {
  // Frame time over a window of real time, so one slow frame shows without the figure flickering.
  const double dt = engine_.time().unscaledDeltaTime;
  // Frames with no elapsed time are left out, so a window that has frames also has seconds to
  // divide by.
  if (dt > 0) {
    windowSeconds_ += dt;
    ++windowFrames_;
  }
  // A zero fps lets the first counted frame through at once. Later, 30 frames over 0.5 s give 16.7
  // ms and 60 fps.
  if (windowFrames_ > 0 && (windowSeconds_ >= kAverageSeconds || figures_.fps == 0)) {
    figures_.frameMs = windowSeconds_ * 1000 / windowFrames_;
    figures_.fps = windowFrames_ / windowSeconds_;
    windowSeconds_ = 0;
    windowFrames_ = 0;
  }
  // Zeroed first, so a missing physics module reads as 0.
  figures_.bodies = figures_.colliders = figures_.bodies2D = figures_.colliders2D = 0;
  figures_.physicsSteps = 0;
  if (const PhysicsWorld* world = engine_.GetModule<PhysicsWorld>()) {
    figures_.bodies = world->bodyCount();
    figures_.colliders = world->colliderCount();
    const uint64_t steps = world->stepCount();
    // The world's count is a running total: 120 then 122 gives 2. The first reading, or a total
    // that went down, gives 0 instead of a huge unsigned difference.
    figures_.physicsSteps = stepsKnown_ && steps >= lastSteps_ ? steps - lastSteps_ : 0;
    lastSteps_ = steps;
    stepsKnown_ = true;
  }
  if (const PhysicsWorld2D* world = engine_.GetModule<PhysicsWorld2D>()) {
    figures_.bodies2D = world->bodyCount();
    figures_.colliders2D = world->colliderCount();
  }
  figures_.drawCalls = lastFrame.drawCalls;
  figures_.drawn = lastFrame.renderersDrawn;
  figures_.culled = lastFrame.renderersCulled;
  figures_.triangles = lastFrame.triangles;

  if (shown && !canvas_) Build();
  Object* canvas = canvas_.get();
  // Still null when Build found no UiSystem; the next shown frame tries again.
  if (!canvas) return;
  if (canvas->activeSelf() != shown) canvas->SetActive(shown);
  if (UiText* label = label_.get(); label && shown) {
    std::string text = DebugStatsText(figures_);
    if (label->text != text) label->text = std::move(text);
  }
}

void DebugStatsLabel::Build() {
  if (!engine_.GetModule<UiSystem>()) return;
  Object& canvas = engine_.CreateObject("DebugStats");
  engine_.KeepAcrossLoads(canvas);
  canvas_ = &canvas;
  canvas.AddComponent<UiCanvas>()->sortOrder = kSortOrder;
  // Both widgets hang from the screen's top-left corner.
  auto cornerChild = [&](const char* name, glm::vec2 at, glm::vec2 size) -> Object& {
    Object& o = engine_.CreateObject(name, &canvas.transform());
    UiRect* rect = o.AddComponent<UiRect>();
    // Anchored top-left with y pointing up, so a y of -4 lies 4 below the edge.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
    rect->anchoredPosition = at;
    rect->sizeOffset = size;
    return o;
  };
  UiImage* backdrop = cornerChild("Backdrop", {4, -4}, {440, 76}).AddComponent<UiImage>();
  backdrop->color = {0, 0, 0, 0.6f};
  backdrop->hitTarget = false;
  Object& label = cornerChild("Label", {10, -8}, {430, 70});
  UiText* text = label.AddComponent<UiText>();
  text->fontSize = 16;
  text->color = {1, 1, 1, 1};
  text->hitTarget = false;
  text->wrap = false;
  label_ = text;
}

}  // namespace eng
