#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_selectable.h"
#include "engine/ui/ui_sprite.h"

namespace eng {

// Stable, in place and without allocating: there are few canvases and layers, mostly sorted.
template <class T, class Less>
static void InsertionSort(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

// Room kept from the start for the lists a layout pass fills, so that the pass a pointer press
// runs during play allocates nothing: canvases, layers and their items, widget types.
constexpr size_t kRoomForLayers = 8;
constexpr size_t kRoomForItemsPerLayer = 128;
constexpr size_t kRoomForPartTypes = 64;
constexpr size_t kRoomForCanvases = 32;

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  roots_.reserve(kRoomForLayers);
  order_.reserve(kRoomForLayers);
  layers_.resize(kRoomForLayers);
  for (Layer& l : layers_) l.items.reserve(kRoomForItemsPerLayer);
  partTypes_.reserve(kRoomForPartTypes);
  canvases_.reserve(kRoomForCanvases);
  // Canvases that were enabled before the module existed.
  engine_.ForEachObject(false, [&](Object& o) {
    for (auto& c : o.components())
      if (auto* cv = dynamic_cast<UiCanvas*>(c.get()); cv && cv->isActiveAndEnabled()) AddCanvas(*cv);
    return true;
  });
  InstallRouter();
}

// The engine frees its modules last, after every scene: nothing else is reached from here.
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Of(Engine& engine) {
  if (UiSystem* ui = engine.GetModule<UiSystem>()) return *ui;
  return engine.AddModule(std::make_unique<UiSystem>(engine));
}

void UiSystem::InstallRouter() {
  if (routerInstalled_) return;
  if (Input* in = engine_.GetModule<Input>()) {
    if (!in->pointerRouter()) in->SetPointerRouter(this);
    routerInstalled_ = true;
  }
}

void UiSystem::PollInput() { InstallRouter(); }
void UiSystem::Update() { InstallRouter(); }

void UiSystem::SetScreenSize(glm::vec2 px) {
  if (!std::isfinite(px.x) || !std::isfinite(px.y) || px.x < 1 || px.y < 1) return;
  screen_ = px;
}

void UiSystem::AddCanvas(UiCanvas& c) {
  for (auto& r : canvases_)
    if (r.get() == &c) return;
  c.enableSerial_ = nextCanvasSerial_++;
  canvases_.emplace_back(&c);
}

void UiSystem::RemoveCanvas(UiCanvas& c) {
  std::erase_if(canvases_, [&](const Ref<UiCanvas>& r) { return !r || r.get() == &c; });
}

uint32_t UiSystem::NewLayer(int sortOrder) {
  if (layerCount_ == layers_.size()) layers_.emplace_back();
  Layer& l = layers_[layerCount_];
  l.sortOrder = sortOrder;
  l.seq = layerCount_;
  l.items.clear();
  return layerCount_++;
}

void UiSystem::Layout() {
  ++pass_;
  passFrame_ = engine_.time().frameCount;
  now_ = engine_.time().unscaledTime;
  layerCount_ = 0;

  roots_.clear();
  std::erase_if(canvases_, [](const Ref<UiCanvas>& r) { return !r; });
  for (auto& r : canvases_) {
    UiCanvas* c = r.get();
    if (c->isActiveAndEnabled() && !c->parentCanvas()) roots_.push_back(c);
  }
  InsertionSort(roots_, [](const UiCanvas* a, const UiCanvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->enableSerial_ < b->enableSerial_;
  });
  for (UiCanvas* root : roots_) {
    const float s = root->ScaleFor(screen_);
    Context ctx;
    ctx.map = {{s, s}, {0, 0}};
    ctx.local = {{0, 0}, screen_ / s};
    ctx.layer = NewLayer(root->sortOrder);
    ctx.alpha = 1;
    ctx.interactable = true;
    ctx.canvasHits = true;
    ctx.groupHits = true;
    Visit(root->object(), ctx, true);
  }
  order_.resize(layerCount_);
  for (uint32_t i = 0; i < layerCount_; ++i) order_[i] = i;
  InsertionSort(order_, [&](uint32_t a, uint32_t b) {
    const Layer &la = layers_[a], &lb = layers_[b];
    return la.sortOrder != lb.sortOrder ? la.sortOrder < lb.sortOrder : la.seq < lb.seq;
  });
}

UiPart* UiSystem::AsPart(Component* c) {
  // A cast per component per pass would dominate the pass: remember the answer per type.
  const TypeInfo* t = c->type();
  if (!t) return dynamic_cast<UiPart*>(c);
  auto it = std::find_if(partTypes_.begin(), partTypes_.end(), [&](const auto& e) { return e.first == t; });
  if (it == partTypes_.end()) it = partTypes_.emplace(partTypes_.end(), t, dynamic_cast<UiPart*>(c) != nullptr);
  return it->second ? static_cast<UiPart*>(c) : nullptr;
}

void UiSystem::LayoutIfStale() {
  if (pass_ == 0 || passFrame_ != engine_.time().frameCount) Layout();
}

void UiSystem::Visit(Object& o, const Context& parent, bool isRoot) {
  Context ctx = parent;
  UiRect* rect = nullptr;
  // One walk over the components sorts them by kind; graphics and selectables are handled
  // after the object's own mapping and groups are known.
  UiPart* parts[16];
  int partCount = 0;
  bool groupReset = false;
  float groupAlpha = 1;
  bool groupInteract = true, groupHits = true;
  UiGraphic* firstGraphic = nullptr;
  for (auto& c : o.components()) {
    UiPart* p = AsPart(c.get());
    if (!p) continue;
    switch (p->uiKind()) {
      case UiPart::Kind::Rect:
        if (!rect) rect = static_cast<UiRect*>(p);
        break;
      case UiPart::Kind::Canvas: {
        auto* cv = static_cast<UiCanvas*>(p);
        if (!cv->enabled()) break;
        if (!cv->receivesPointers) ctx.canvasHits = false;
        if (!isRoot && cv->overrideSorting) ctx.layer = NewLayer(cv->sortOrder);
        break;
      }
      case UiPart::Kind::Group: {
        auto* g = static_cast<UiOpacityGroup*>(p);
        if (!g->enabled()) break;
        if (g->ignoreParentGroups) groupReset = true;
        groupAlpha *= g->EffectiveAlpha();
        groupInteract = groupInteract && g->interactable;
        groupHits = groupHits && g->blocksHits;
        break;
      }
      case UiPart::Kind::Graphic:
        if (!firstGraphic) firstGraphic = static_cast<UiGraphic*>(p);
        [[fallthrough]];
      case UiPart::Kind::Selectable:
        if (partCount < 16) parts[partCount++] = p;
        break;
      case UiPart::Kind::Other: break;
    }
  }
  if (groupReset) {
    ctx.alpha = groupAlpha;
    ctx.interactable = groupInteract;
    ctx.groupHits = groupHits;
  } else {
    ctx.alpha *= groupAlpha;
    ctx.interactable = ctx.interactable && groupInteract;
    ctx.groupHits = ctx.groupHits && groupHits;
  }

  if (rect && !isRoot) {
    const glm::vec3 s3 = o.transform().localScale();
    const UiMapping own{{s3.x, s3.y}, rect->PivotInParent(parent.local)};
    rect->pixelsPerUnit_ = parent.map.scale;
    ctx.map = parent.map.Then(own);
    ctx.local = rect->LocalBox(parent.local.size());
  }
  if (rect) {
    rect->screenBox_ = ctx.map.Apply(ctx.local);
    if (isRoot) rect->pixelsPerUnit_ = ctx.map.scale;
    rect->pass_ = pass_;
  }

  for (int i = 0; i < partCount; ++i) {
    UiPart* p = parts[i];
    if (!p->enabled()) continue;
    if (p->uiKind() == UiPart::Kind::Selectable) {
      static_cast<UiSelectable*>(p)->RefreshLook(ctx.interactable, now_, firstGraphic);
    } else {
      auto* g = static_cast<UiGraphic*>(p);
      g->laidMap_ = ctx.map;
      g->laidLocal_ = ctx.local;
      g->laidPass_ = pass_;
      Item item{g, ctx.map, ctx.local, ctx.map.Apply(ctx.local), ctx.alpha,
                ctx.canvasHits && ctx.groupHits && g->hitTarget};
      layers_[ctx.layer].items.push_back(item);
    }
  }

  for (auto& child : o.children())
    if (child->activeSelf()) Visit(*child, ctx, false);
}

template <class F>
void UiSystem::ForEachItemTopFirst(F&& f) {
  for (auto li = order_.rbegin(); li != order_.rend(); ++li) {
    auto& items = layers_[*li].items;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (!f(*it)) return;
  }
}

Object* UiSystem::HitTest(glm::vec2 p) {
  Layout();
  Object* hit = nullptr;
  ForEachItemTopFirst([&](const Item& it) {
    if (it.hittable && it.screen.Contains(p)) {
      hit = &it.graphic->object();
      return false;
    }
    return true;
  });
  return hit;
}

std::vector<Object*> UiSystem::HitAll(glm::vec2 p) {
  Layout();
  std::vector<Object*> out;
  ForEachItemTopFirst([&](const Item& it) {
    if (it.hittable && it.screen.Contains(p)) out.push_back(&it.graphic->object());
    return true;
  });
  return out;
}

std::vector<Object*> UiSystem::DrawOrder() {
  Layout();
  std::vector<Object*> out;
  for (uint32_t li : order_)
    for (const Item& it : layers_[li].items) out.push_back(&it.graphic->object());
  return out;
}

bool UiSystem::ScreenPointOf(const Object& object, glm::vec2& point) {
  Layout();
  for (const Object* o = &object; o; o = o->parent()) {
    auto* r = o->GetComponent<UiRect>();
    if (r && r->pass_ == pass_) {
      point = r->screenBox_.center();
      return std::isfinite(point.x) && std::isfinite(point.y);
    }
  }
  return false;
}

const UiDrawList& UiSystem::BuildDrawList() {
  Layout();
  atlas_.BeginBuild();
  drawList_.Clear();
  drawList_.screenSize = screen_;
  UiEmitter out{drawList_, *this};
  for (uint32_t li : order_)
    for (Item& it : layers_[li].items) {
      it.graphic->now_ = now_;
      it.graphic->Emit(out, it.map, it.local, it.alpha);
    }
  return drawList_;
}

uint32_t UiSystem::SpriteTexture(const std::shared_ptr<UiSprite>& sprite) {
  if (!sprite) return kUiWhiteTexture;
  auto it = sprites_.find(sprite.get());
  if (it != sprites_.end() && !it->second.sprite.expired()) return it->second.texture;
  UiTexture t;
  t.width = sprite->width();
  t.height = sprite->height();
  t.format = UiTexture::Format::Rgba8;
  t.pixels = sprite->pixels();
  if (it != sprites_.end()) {
    // A freed sprite's slot now holds a new sprite: reuse the id with new pixels.
    UiTexture* old = textures_.GetMutable(it->second.texture);
    t.version = old ? old->version + 1 : 1;
    if (old) *old = std::move(t);
    it->second.sprite = sprite;
    return it->second.texture;
  }
  uint32_t id = textures_.Add(std::move(t));
  sprites_[sprite.get()] = {sprite, id};
  return id;
}

}  // namespace eng
