#pragma once
// The widget layer's engine module: layout, the one global draw and hit-test order, the
// per-frame draw list, and the pointer router that the input module asks what lies under a
// pointer.
//
// Layout pass (Layout): every root canvas (see ui_canvas.h for the order of drawing layers)
// and everything under it that is active is laid out for the current screen size: each
// rectangle's screen box is computed, each enabled graphic becomes one item of its drawing
// layer with its opacity (the product of the opacity groups above it), and each enabled
// selectable's colour tint is brought up to date. A pass never changes the widget tree. Hit
// tests and ScreenPointOf run a fresh pass first, so they always see the tree as it is; the
// draw list is built from a fresh pass too.
//
// Hit test: the topmost item, in the global order, whose graphic has hitTarget on, lies under
// no opacity group with blocksHits off and under no canvas with receivesPointers off, and
// whose rectangle contains the point. The input module then delivers the press to the nearest
// object at or above the hit that has pointer handlers; a hit on an object with none above it
// is swallowed, which is how a full-screen image blocks what lies below it.
//
// Headless runs lay out only when something asks (hit tests, scripted presses, tests). A
// renderer that draws the widgets calls BuildDrawList once per frame.
//
// The module is added once per engine, normally by the game's module set-up; Of() adds it when
// it is missing (call it outside the frame's module walk, e.g. in set-up code and tests).
// Canvases enabled before the module existed are found when it is made.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/input/pointer.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_glyph_atlas.h"

namespace eng {

class UiCanvas;
class UiGraphic;
class UiPart;
struct TypeInfo;
class UiSprite;

class UiSystem : public EngineModule, public PointerRouter {
 public:
  static constexpr glm::vec2 kDefaultScreen{540, 960};

  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The engine's widget module, added when missing.
  static UiSystem& Of(Engine& engine);

  // The drawable area in pixels (540 × 960 until a window says otherwise). Sizes that are not
  // finite or below 1 pixel are refused.
  void SetScreenSize(glm::vec2 pixels);
  glm::vec2 screenSize() const { return screen_; }

  // A layout pass (see the top of this file). Each pass has a new number.
  void Layout();
  uint64_t layoutPass() const { return pass_; }
  // Lays out unless a pass already ran in this frame.
  void LayoutIfStale();

  // A fresh pass, then every item's quads in the global order.
  const UiDrawList& BuildDrawList();
  const UiDrawList& drawList() const { return drawList_; }

  // ---- PointerRouter ----
  Object* HitTest(glm::vec2 screenPoint) override;
  // The centre of the object's rectangle (or the nearest laid-out rectangle above it).
  bool ScreenPointOf(const Object& object, glm::vec2& point) override;

  // Every object whose graphic a pointer at the point would hit, topmost first.
  std::vector<Object*> HitAll(glm::vec2 screenPoint);
  // The objects of all drawn items, back to front (an object with two graphics appears twice).
  std::vector<Object*> DrawOrder();

  // ---- textures ----
  UiTextureStore& textures() { return textures_; }
  const UiTextureStore& textures() const { return textures_; }
  // The texture id of a sprite, added on first use.
  uint32_t SpriteTexture(const std::shared_ptr<UiSprite>& sprite);
  // The rasterised glyphs of every text widget (alpha textures in the store).
  UiGlyphAtlas& glyphAtlas() { return atlas_; }

  // ---- canvases (called by UiCanvas) ----
  void AddCanvas(UiCanvas& canvas);
  void RemoveCanvas(UiCanvas& canvas);

  // ---- module hooks ----
  void PollInput() override;  // installs the router into the input module once it exists
  void Update() override;

 private:
  struct Item {
    UiGraphic* graphic;
    UiMapping map;
    UiBox local;
    UiBox screen;
    float alpha;
    bool hittable;
  };
  struct Layer {
    int sortOrder = 0;
    uint32_t seq = 0;
    std::vector<Item> items;
  };
  struct Context {
    UiMapping map;
    UiBox local;
    uint32_t layer;
    float alpha;
    bool interactable;
    bool canvasHits;  // no canvas on the way has receivesPointers off
    bool groupHits;   // no opacity group on the way has blocksHits off
  };
  uint32_t NewLayer(int sortOrder);
  void Visit(Object& o, const Context& parent, bool isRoot);
  template <class F>
  void ForEachItemTopFirst(F&& f);
  void InstallRouter();
  UiPart* AsPart(Component* c);

  Engine& engine_;
  glm::vec2 screen_ = kDefaultScreen;
  uint64_t pass_ = 0;
  uint64_t passFrame_ = UINT64_MAX;
  double now_ = 0;
  std::vector<Ref<UiCanvas>> canvases_;
  uint64_t nextCanvasSerial_ = 1;
  std::vector<UiCanvas*> roots_;
  std::vector<Layer> layers_;  // the first layerCount_ are in use this pass
  uint32_t layerCount_ = 0;
  std::vector<uint32_t> order_;  // layer indices, back to front
  UiDrawList drawList_;
  UiTextureStore textures_;
  UiGlyphAtlas atlas_{textures_};
  struct SpriteEntry {
    std::weak_ptr<UiSprite> sprite;
    uint32_t texture;
  };
  std::unordered_map<const UiSprite*, SpriteEntry> sprites_;
  std::vector<std::pair<const TypeInfo*, bool>> partTypes_;  // registered type -> is a widget part
  bool routerInstalled_ = false;
};

}  // namespace eng
