// Widget layout and hit testing: 500 widgets under one canvas (10 panels of 50: 20 buttons with
// an image, 20 plain images, 10 text labels), against a bare loop that computes the same boxes
// from a flat array.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.h"
#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

using namespace eng;

namespace {

// A panel's 50 widgets form 5 columns by 10 rows, and the anchors below divide by that 5 and 10,
// so a new count needs new divisors.
constexpr int kPanels = 10;
constexpr int kPerPanel = 50;

struct Scene500 {
  Engine engine{bench::Config()};
  UiSystem* ui = nullptr;
  Scene500() {
    Log::SetStderrEnabled(false);
    RegisterUiTypes();
    ui = &UiSystem::Of(engine);
    Object& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<UiCanvas>();
    canvas.AddComponent<UiRect>();
    for (int p = 0; p < kPanels; ++p) {
      Object& panel = engine.CreateObject("Panel", &canvas.transform());
      auto* pr = panel.AddComponent<UiRect>();
      pr->Stretch();
      for (int i = 0; i < kPerPanel; ++i) {
        Object& w = engine.CreateObject("W", &panel.transform());
        auto* r = w.AddComponent<UiRect>();
        // Column and row as fractions of the parent: i = 23 is column 3, row 4, so the anchor is
        // (0.6, 0.4). BM_BareBoxes500 repeats these numbers by hand, so the two must change
        // together.
        r->anchorMin = r->anchorMax = {float(i % 5) / 5.f, float(i / 5) / 10.f};
        r->pivot = {0, 0};
        r->anchoredPosition = {float(p), float(p)};
        r->sizeOffset = {100, 90};
        // The last column holds text and skips the image and button. Columns 0 and 1 get an image
        // with a button, columns 2 and 3 an image alone.
        if (i % 5 == 4) {
          auto* t = w.AddComponent<UiText>();
          t->text = "Seviye " + std::to_string(p * kPerPanel + i);
          t->fontSize = 24;
          continue;
        }
        w.AddComponent<UiImage>()->color = {1, 1, 1, 0.5f};
        if (i % 5 < 2) w.AddComponent<UiButton>();
      }
    }
    for (int i = 0; i < 5; ++i) ui->BuildDrawList();  // warm up: vectors reach their size
  }
};

void BM_Layout500(benchmark::State& state) {
  Scene500 s;
  // Read once the scene is built and warmed up, so that growth during set-up is not counted.
  long long before = g_allocations.load();
  long long n = 0;
  for (auto _ : state) {
    s.ui->Layout();
    ++n;
  }
  state.counters["allocs_per_pass"] = double(g_allocations.load() - before) / double(n);
}
BENCHMARK(BM_Layout500)->Unit(benchmark::kMicrosecond);

// What one drawn frame with one press costs: the draw list's pass and a hit test's own pass.
void BM_FrameDrawAndHit500(benchmark::State& state) {
  Scene500 s;
  long long before = g_allocations.load();
  long long n = 0;
  float x = 0;
  for (auto _ : state) {
    const UiDrawList& dl = s.ui->BuildDrawList();
    benchmark::DoNotOptimize(dl.quads.data());
    // Moves the press 7 units a frame, up to 532 and then back to 0, so successive hit tests get
    // different points.
    x = x > 530 ? 0 : x + 7;
    benchmark::DoNotOptimize(s.ui->HitTest({x, 480}));
    ++n;
  }
  state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(n);
  state.counters["quads"] = double(s.ui->drawList().quads.size());
  // Canvas and panels are left out: 500 widgets a frame. kIsRate divides the count by elapsed time
  // and kInvert turns that over, giving time per widget.
  state.counters["ns_per_widget"] = benchmark::Counter(
      double(n) * kPanels * kPerPanel, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDrawAndHit500)->Unit(benchmark::kMicrosecond);

// Baseline: the same 500 boxes from a flat array and a back-to-front point test, no objects.
void BM_BareBoxes500(benchmark::State& state) {
  struct Flat {
    glm::vec2 anchor, pivot, pos, size;
  };
  std::vector<Flat> flat;
  for (int p = 0; p < kPanels; ++p)
    for (int i = 0; i < kPerPanel; ++i)
      flat.push_back({{float(i % 5) / 5.f, float(i / 5) / 10.f}, {0, 0}, {float(p), float(p)}, {100, 90}});
  std::vector<UiBox> boxes(flat.size());
  const glm::vec2 screen{540, 960};
  float x = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < flat.size(); ++i) {
      const Flat& f = flat[i];
      // For i = 23 in panel 2 this is (0.6, 0.4) * (540, 960) + (2, 2) = (326, 386); with a zero
      // pivot the box ends at (426, 476).
      glm::vec2 pivotAt = f.anchor * screen + f.pos;
      boxes[i] = {pivotAt - f.pivot * f.size, pivotAt + (glm::vec2(1) - f.pivot) * f.size};
    }
    x = x > 530 ? 0 : x + 7;
    int hit = -1;
    // The test comes before the decrement, so the unsigned index runs from 499 to 0 without
    // wrapping. The first box found is the last one added.
    for (size_t i = boxes.size(); i-- > 0;)
      if (boxes[i].Contains({x, 480})) {
        hit = static_cast<int>(i);
        break;
      }
    benchmark::DoNotOptimize(hit);
    benchmark::DoNotOptimize(boxes.data());
  }
}
BENCHMARK(BM_BareBoxes500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
