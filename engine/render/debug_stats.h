#pragma once
// The debug overlay's figures, so a developer sees the cost of a level without a profiler: the
// frame time and frames per second (averaged over the last half second of real time), the 3D and
// 2D physics worlds' bodies and colliders and the physics steps of the frame, and the previous
// frame's draw calls, meshes drawn and culled and triangles.
//
// While the overlay is on they are a label in the screen's top-left corner, on a canvas of its
// own drawn above every other one and kept across scene loads:
//   DebugStats/Label   a UiText
// The canvas is made the first time the overlay is shown (without the widget module there is
// nothing to draw it with, and nothing is made) and is hidden while the overlay is off.
#include <cstdint>
#include <string>

#include "engine/core/handle.h"

namespace eng {

class Engine;
class Object;
class UiText;
struct RenderStats;

struct DebugFigures {
  double frameMs = 0;
  double fps = 0;
  int bodies = 0;
  int colliders = 0;
  int bodies2D = 0;
  int colliders2D = 0;
  uint64_t physicsSteps = 0;  // in this frame
  int drawCalls = 0;
  int drawn = 0;
  int culled = 0;
  long long triangles = 0;
};

// The label's text: three lines, frame, physics and drawing.
std::string DebugStatsText(const DebugFigures& figures);

class DebugStatsLabel {
 public:
  static constexpr int kSortOrder = 32100;  // above the ad overlay
  explicit DebugStatsLabel(Engine& engine) : engine_(engine) {}
  DebugStatsLabel(const DebugStatsLabel&) = delete;
  DebugStatsLabel& operator=(const DebugStatsLabel&) = delete;

  // Once per frame, before the widgets are drawn: counts the frame and, while `shown`, shows the
  // figures with `lastFrame`'s drawing.
  void Update(bool shown, const RenderStats& lastFrame);
  const DebugFigures& figures() const { return figures_; }

 private:
  void Build();

  Engine& engine_;
  Ref<Object> canvas_;
  Ref<UiText> label_;
  DebugFigures figures_;
  double windowSeconds_ = 0;
  int windowFrames_ = 0;
  uint64_t lastSteps_ = 0;
  bool stepsKnown_ = false;
};

}  // namespace eng
