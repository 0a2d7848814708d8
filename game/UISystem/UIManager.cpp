/*
 * Finds panels by id or class and passes open and close requests on to them; the panels then
 * report back. A modal panel calls ShowModalBackground as its opening starts and
 * HideModalBackground as its closing starts, while the open list changes later, when an animation
 * has ended. So modalShown and openPanels can differ during an animation. Both hold eng::Ref
 * handles that turn null when a panel is destroyed, and dead entries are dropped before the lists
 * are sorted or compared.
 */
#include "UISystem/UIManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tweens.h"

namespace GameUI {

static constexpr float kBackgroundFade = 0.2f;

void UIManager::Reflect(eng::TypeBuilder<UIManager>& t) {
  t.Menu("UI/UI Manager");
  t.Field("settings", &UIManager::settings);
  t.Field("panelContainer", &UIManager::panelContainer);
  t.Field("modalBackgroundTemplate", &UIManager::modalBackgroundTemplate);
  t.Field("audioSource", &UIManager::audioSource);
  t.Getter("registeredPanels", [](const UIManager& m) { return m.RegisteredIds(); });
  t.State("openPanels", &UIManager::openPanels);
  t.State("modalBackground", &UIManager::modalBackground);
  t.State("currentMaxSortingOrder", &UIManager::currentMaxSortingOrder);
  t.Method("CloseAllPanels", &UIManager::CloseAllPanelsMethod);
  t.Method("GoBack", &UIManager::GoBack);
  t.Method("SaveNavigationState", &UIManager::SaveNavigationState);
  t.Method("RestoreNavigationState", &UIManager::RestoreNavigationState);
  t.Method("RegisterPanel", &UIManager::RegisterPanel);
  t.Method("ShowModalBackground", &UIManager::ShowModalBackground);
  t.Method("HideModalBackground", &UIManager::HideModalBackground);
  t.Method("RegisterOpenPanel", &UIManager::RegisterOpenPanel);
  t.Method("UnregisterOpenPanel", &UIManager::UnregisterOpenPanel);
}

UIManager* UIManager::Instance() { return instance.Instance(); }

static bool HasCanvasAtOrAbove(const eng::Object& o) {
  // Starts at the object itself and climbs to the scene root. A disabled canvas counts here,
  // unlike in LayerOrderOf.
  for (const eng::Object* p = &o; p; p = p->parent())
    if (p->GetComponent<eng::UiCanvas>()) return true;
  return false;
}

void UIManager::OnCreate() {
  // A manager that does not get the slot stops before any setup: it registers no panels and makes
  // no background, and the flag keeps OnFrame idle.
  if (!instance.Adopt(*this)) {
    duplicate = true;
    return;
  }
  // The container has to exist before the two last steps below: RegisterPanel moves root panels
  // under it, and the modal background is created as its child.
  if (!panelContainer) {
    eng::Object& c = engine().CreateObject("PanelContainer", &transform());
    c.AddComponent<eng::UiRect>()->Stretch();
    // A manager made in code has no canvas above it: the container becomes one.
    if (!HasCanvasAtOrAbove(c)) c.AddComponent<eng::UiCanvas>();
    panelContainer = &c;
  }
  if (!audioSource) audioSource = object().AddComponent<eng::AudioSource>();
  for (UIPanel* p : engine().FindAll<UIPanel>(true)) RegisterPanel(p);
  CreateModalBackground();
}

void UIManager::OnDestroy() {
  instance.Release(*this);
  // The fade-out's completion step captures this manager, so the tween must not outlive it.
  if (backgroundFade.IsActive()) backgroundFade.Kill(false);
}

// ---------------------------------------------------------------- registry

void UIManager::RegisterPanel(UIPanel* panel) {
  if (!panel) return;
  // Called for its side effect: the name of the panel's actual class is cached now, so a later
  // GetPanel<T> for that class builds no string.
  ClassName(typeid(*panel));
  // When the id is taken the method ends here, so the later panel gets no OnRegistered call and is
  // not moved under the container.
  const std::string id = panel->PanelId();
  for (auto& [key, ref] : registeredPanels)
    if (key == id) return;
  registeredPanels.emplace_back(id, panel);
  // Opening or closing screens during play allocates nothing.
  openPanels.reserve(registeredPanels.size());
  panel->OnRegistered();
  // CloseAllPanels fills this list from two sources, the open panels and the registered ones still
  // opening, hence twice the count: 5 registered panels give room for 10.
  closing.reserve(2 * registeredPanels.size());
  // Only a panel without a parent is moved; one placed under another object keeps its place.
  if (eng::Object* c = panelContainer.get(); c && !panel->object().parent())
    panel->object().transform().SetParent(&c->transform(), false);
}

std::vector<std::string> UIManager::RegisteredIds() const {
  std::vector<std::string> out;
  for (auto& [key, ref] : registeredPanels) out.push_back(key);
  return out;
}

// `found` tells a taken id from an unknown one. Entries stay after their panel is destroyed, so
// the result can be null with found true; GetPanel<T> then returns null without searching further.
UIPanel* UIManager::FindId(const std::string& id, bool& found) const {
  for (auto& [key, ref] : registeredPanels)
    if (key == id) {
      found = true;
      return ref.get();
    }
  found = false;
  return nullptr;
}

// The returned reference stays valid while more names are added, because emplace_back on a deque
// does not move existing elements. A vector would break callers that hold on to the name.
const std::string& UIManager::ClassName(const std::type_info& type) {
  for (const auto& [t, name] : classNames)
    if (t == type) return name;
  return classNames.emplace_back(type, UIPanel::UnqualifiedName(type)).second;
}

UIPanel* UIManager::GetPanel(const std::string& panelId) {
  bool found = false;
  if (UIPanel* p = FindId(panelId, found)) return p;
  eng::Log::Warning("Panel not found: " + panelId);
  return nullptr;
}

// The panel is returned even when its Open refuses because it is already open or animating, so a
// non-null result does not mean that this call opened it or that the data was taken.
UIPanel* UIManager::OpenPanel(const std::string& panelId, std::any data, Callback onComplete) {
  UIPanel* p = GetPanel(panelId);
  if (p) p->Open(std::move(data), std::move(onComplete));
  else if (onComplete) onComplete();
  return p;
}

void UIManager::ClosePanel(const std::string& panelId, Callback onComplete) {
  UIPanel* p = GetPanel(panelId);
  if (p) p->Close(std::move(onComplete));
  else if (onComplete) onComplete();
}

// ---------------------------------------------------------------- open list

std::vector<UIPanel*> UIManager::OpenPanels() {
  std::erase_if(openPanels, [](const eng::Ref<UIPanel>& r) { return !r; });
  // A separate list of raw pointers, lowest order first: callers may close panels while walking
  // it, although closing edits openPanels. The pointers hold only as long as the panels live, so
  // use them at once.
  std::vector<UIPanel*> out;
  out.reserve(openPanels.size());
  for (auto& r : openPanels) out.push_back(r.get());
  return out;
}

void UIManager::RegisterOpenPanel(UIPanel* panel) {
  if (!panel) return;
  for (auto& r : openPanels)
    if (r.get() == panel) return;
  openPanels.emplace_back(panel);
  // Dead entries must go before the sort, which dereferences both neighbours. Example: with orders
  // 0, 5, 5 in the list, a new panel of order 0 swaps past both fives and stops behind the older
  // 0, since equal orders do not swap.
  std::erase_if(openPanels, [](const eng::Ref<UIPanel>& r) { return !r; });
  // Kept in sorting order, equal orders in opening order: an insertion sort, stable and without
  // the scratch buffer a library stable sort takes.
  for (size_t i = 1; i < openPanels.size(); ++i)
    for (size_t j = i; j > 0 && openPanels[j]->SortingOrder() < openPanels[j - 1]->SortingOrder(); --j)
      std::swap(openPanels[j], openPanels[j - 1]);
}

// Does nothing for a panel that is not listed, as when CloseImmediate cuts off a panel that was
// still opening.
void UIManager::UnregisterOpenPanel(UIPanel* panel) {
  std::erase_if(openPanels, [&](const eng::Ref<UIPanel>& r) { return !r || r.get() == panel; });
}

namespace {
// Still in its show animation (and of the band asked for, if any).
bool Opening(const UIPanel& p, std::optional<UIPanelType> type) {
  // isOpen stays true until a close animation has ended, so animating while not open can only be
  // the show animation.
  return p.IsAnimating() && !p.IsOpen() && (!type || p.PanelType() == *type);
}
}  // namespace

std::vector<UIPanel*> UIManager::OpeningPanels(std::optional<UIPanelType> type) {
  std::vector<UIPanel*> out;
  for (auto& [key, ref] : registeredPanels)
    if (UIPanel* p = ref.get(); p && Opening(*p, type)) out.push_back(p);
  return out;
}

void UIManager::CloseAllPanels(std::optional<UIPanelType> type) {
  // The panels are listed first, since closing changes the open list. The list's room is kept
  // between calls; a call from inside a closing panel's hook makes its own.
  std::vector<eng::Ref<UIPanel>> list = std::move(closing);
  // Moving `closing` into the local list took its buffer along, so a nested call cannot overwrite
  // the entries being walked here.
  list.clear();
  std::erase_if(openPanels, [](const eng::Ref<UIPanel>& r) { return !r; });
  for (auto& r : openPanels)
    if (!type || r->PanelType() == *type) list.push_back(r);
  // Panels still in their show animation go too: otherwise they would land on screen over
  // whatever the caller opens next.
  for (auto& [key, ref] : registeredPanels)
    if (UIPanel* p = ref.get(); p && Opening(*p, type)) list.emplace_back(p);
  // Handles, not raw pointers: a hook run by one panel's closing may destroy another panel in the
  // list. A panel that was closed in the meantime returns from CloseImmediate at once.
  for (auto& r : list)
    if (UIPanel* p = r.get()) p->CloseImmediate();
  // Emptied before it is stored, so no handles linger. A nested call may have left its own buffer
  // in `closing`; the larger of the two is kept.
  list.clear();
  if (list.capacity() >= closing.capacity()) closing = std::move(list);
}

// Exists for Reflect: a default argument is not part of a member function's type, so
// CloseAllPanels itself cannot be bound as a method without arguments.
void UIManager::CloseAllPanelsMethod() { CloseAllPanels(); }

UIPanel* UIManager::LastBackKeyPanel() {
  // Walks from the highest sorting order down and passes over panels of other types, which the
  // back key therefore does not close.
  std::vector<UIPanel*> open = OpenPanels();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if ((*it)->PanelType() == UIPanelType::Screen || (*it)->PanelType() == UIPanelType::Popup) return *it;
  return nullptr;
}

void UIManager::OnFrame() {
  if (duplicate) return;
  if (!eng::Input::GetKeyDown(eng::Key::Escape)) return;
  // A closing panel stays in the open list until its animation ends, so a second press during that
  // time finds the same panel again, and its Close returns without effect.
  if (UIPanel* p = LastBackKeyPanel()) p->Close();
}

// ---------------------------------------------------------------- navigation

void UIManager::SaveNavigationState() { navigationHistory.push_back(openPanels); }

// Example: with A and B saved and B and C open now, C is closed at once, B is left alone and A is
// opened with its animation.
void UIManager::RestoreNavigationState() {
  if (navigationHistory.empty()) return;
  std::vector<eng::Ref<UIPanel>> saved = std::move(navigationHistory.back());
  // Taken off the stack before any panel changes, so a hook that saves or restores state itself
  // works on the remaining entries.
  navigationHistory.pop_back();
  // A copy, because CloseImmediate removes the panel from openPanels while this loop runs.
  std::vector<eng::Ref<UIPanel>> now(openPanels.begin(), openPanels.end());
  for (auto& r : now) {
    UIPanel* p = r.get();
    if (p && std::find(saved.begin(), saved.end(), r) == saved.end()) p->CloseImmediate();
  }
  // Panels reopen without data, so SetData is not called and they show whatever content they still
  // hold.
  for (auto& r : saved)
    if (UIPanel* p = r.get(); p && !p->IsOpen()) p->Open();
}

// History is used only when nothing is open. If panels are open but none is a Screen or Popup,
// nothing happens and the saved states stay.
void UIManager::GoBack() {
  if (!OpenPanels().empty()) {
    if (UIPanel* p = LastBackKeyPanel()) p->Close();
  } else if (!navigationHistory.empty()) {
    RestoreNavigationState();
  }
}

// ---------------------------------------------------------------- sort orders

static int Saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

int UIManager::GetNextSortingOrder(UIPanelType type, int baseSorting) {
  // Computed in long long so that a large baseSorting cannot overflow. Example from a counter of
  // 0: a type of value 2 with baseSorting 5 gives 2005; the same request again gives 2006; a type
  // of value 1 with 0 has base 1000, below the counter, and gets 2007.
  const long long base = static_cast<long long>(type) * 1000 + baseSorting;
  if (base > currentMaxSortingOrder) currentMaxSortingOrder = Saturate(base);
  else if (currentMaxSortingOrder < INT_MAX) ++currentMaxSortingOrder;
  return currentMaxSortingOrder;
}

// The order of the drawing layer a panel shows in: its own overriding layer, else the layer of
// the canvases above it; band × 1000 + sortingOrder when it is under no canvas at all.
static int LayerOrderOf(const UIPanel& p) {
  const eng::UiCanvas* last = nullptr;
  for (const eng::Object* o = &p.object(); o; o = o->parent())
    if (auto* c = o->GetComponent<eng::UiCanvas>(); c && c->enabled()) {
      // The nearest overriding canvas decides, so the climb ends here. Without one, `last` ends up
      // as the outermost enabled canvas: a panel with a plain canvas under a root canvas of order
      // 3 yields 3.
      if (c->overrideSorting) return c->sortOrder;
      last = c;
    }
  if (last) return last->sortOrder;
  return Saturate(static_cast<long long>(p.PanelType()) * 1000 + p.SortingOrder());
}

// Whether `a` draws above `b` (equal layers: the later sibling; else neither).
static bool DrawsAbove(const UIPanel& a, const UIPanel& b) {
  const int la = LayerOrderOf(a), lb = LayerOrderOf(b);
  if (la != lb) return la > lb;
  const eng::Object &oa = a.object(), &ob = b.object();
  // False both ways for panels with different parents; TopModal relies on that to fall back to the
  // order of showing.
  return oa.parent() && oa.parent() == ob.parent() && oa.transform().siblingIndex() > ob.transform().siblingIndex();
}

// ---------------------------------------------------------------- modal background

float UIManager::BackgroundAlpha() const {
  return settings ? settings->modalBackgroundAlpha : UISettings::DEFAULT_MODAL_BACKGROUND_ALPHA;
}

void UIManager::CreateModalBackground() {
  eng::Object* container = panelContainer.get();
  eng::Transform* parent = container ? &container->transform() : &transform();
  eng::Object* bg = nullptr;
  // A template is used as it comes: no canvas, button or click listener is added to it. Without a
  // canvas on its root, PlaceModalBackground leaves it where it is.
  if (modalBackgroundTemplate) {
    std::vector<std::string> errors;
    bg = eng::Instantiate(engine(), *modalBackgroundTemplate, std::nullopt, std::nullopt, parent, &errors);
    for (auto& e : errors) eng::Log::Error(e);
    if (bg && !bg->GetComponent<eng::UiImage>()) {
      eng::Log::Error("UIManager: the modal background template \"" + modalBackgroundTemplate->assetPath() +
                      "\" has no image widget on its root object; modal panels show without a background");
      // Removed so that no stray object stays in the scene. modalBackground remains null, which
      // makes ShowModalBackground return early.
      engine().DestroyImmediate(bg);
      bg = nullptr;
    }
    if (!bg) return;
    modalBackground = bg->GetComponent<eng::UiImage>();
  } else {
    eng::Object& o = engine().CreateObject("ModalBackground", parent);
    o.AddComponent<eng::UiRect>()->Stretch();
    auto* image = o.AddComponent<eng::UiImage>();
    image->color = {0, 0, 0, BackgroundAlpha()};
    // Its own canvas gives the background a drawing layer that PlaceModalBackground can switch on,
    // off or renumber.
    o.AddComponent<eng::UiCanvas>()->overrideSorting = true;  // receivesPointers is on by default
    auto* button = o.AddComponent<eng::UiButton>();
    button->transition = eng::UiTransition::None;
    button->onClick.AddListener([this] { OnBackgroundClicked(); }, this);
    modalBackground = image;
    bg = &o;
  }
  bg->SetActive(false);
}

void UIManager::OnBackgroundClicked() {
  // Only panels that have finished opening are listed, so a click while the sole modal panel is
  // still opening closes nothing; during its closing, Close returns at once.
  std::vector<UIPanel*> open = OpenPanels();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if ((*it)->IsModal()) return (*it)->Close();
}

UIPanel* UIManager::TopModal() {
  std::erase_if(modalShown, [](const eng::Ref<UIPanel>& r) { return !r; });
  UIPanel* top = nullptr;
  for (auto& r : modalShown)  // oldest first: where drawing does not decide, the latest shown wins
    if (!top || !DrawsAbove(*top, *r)) top = r.get();
  return top;
}

void UIManager::PlaceModalBackground() {
  eng::UiImage* image = modalBackground.get();
  eng::Object* bg = image ? &image->object() : nullptr;
  auto* canvas = bg ? bg->GetComponent<eng::UiCanvas>() : nullptr;
  UIPanel* top = TopModal();
  if (!canvas || !top) return;
  eng::Object& panel = top->object();
  if (panel.parent() && panel.parent() == bg->parent()) {
    // A sibling: take the panel's drawing layer (or none, like the panel) and stand just before
    // it, so the background draws right before the panel and above everything drawn earlier.
    auto* own = panel.GetComponent<eng::UiCanvas>();
    const bool ownLayer = own && own->enabled() && own->overrideSorting;
    canvas->overrideSorting = ownLayer;
    if (ownLayer) canvas->sortOrder = own->sortOrder;
    const int p = panel.transform().siblingIndex(), b = bg->transform().siblingIndex();
    // Moving the background out from before the panel shifts the panel down by one. With
    // background at 1 and panel at 4, index 3 puts it right before the panel; with background at 5
    // and panel at 2, index 2 pushes the panel to 3.
    bg->transform().SetSiblingIndex(b < p ? p - 1 : p);
  } else {
    const int o = LayerOrderOf(*top);
    canvas->overrideSorting = true;
    // One below the panel, 1999 for a layer of 2000. The lowest integer is kept as it is, since
    // subtracting from it would overflow.
    canvas->sortOrder = o == INT_MIN ? o : o - 1;
  }
}

void UIManager::ShowModalBackground(UIPanel* panel) {
  eng::UiImage* image = modalBackground.get();
  if (!image || !panel) return;
  // A panel shown again is taken out first and added at the end, so it is listed once and counts
  // as the latest.
  std::erase_if(modalShown, [&](const eng::Ref<UIPanel>& r) { return !r || r.get() == panel; });
  modalShown.emplace_back(panel);
  image->object().SetActive(true);
  if (image->object().GetComponent<eng::UiCanvas>()) {
    GetNextSortingOrder(panel->PanelType(), panel->SortingOrder());  // the counter others may read
    PlaceModalBackground();
  }
  // A fade-out still running would switch the background off under this panel: it gives way.
  if (backgroundFade.IsActive()) backgroundFade.Kill(false);
  // The killed fade-out does not run its completion step, so the flag it would have cleared is
  // reset here; left set, it would make the next hide return early.
  backgroundHiding = false;
  backgroundFade = eng::TweenColorAlpha(*image, BackgroundAlpha(), kBackgroundFade);
}

void UIManager::HideModalBackground(UIPanel* panel) {
  // May run twice for one panel, from Close and then from CloseImmediate during the animation. The
  // second call finds nothing to remove and, with the fade-out running, stops at the
  // backgroundHiding test.
  std::erase_if(modalShown, [&](const eng::Ref<UIPanel>& r) { return !r || r.get() == panel; });
  if (!modalShown.empty()) {
    PlaceModalBackground();  // below the modal panel that is now on top
    return;
  }
  eng::UiImage* image = modalBackground.get();
  if (!image || backgroundHiding) return;
  if (backgroundFade.IsActive()) backgroundFade.Kill(false);
  backgroundHiding = true;
  backgroundFade = eng::TweenColorAlpha(*image, 0, kBackgroundFade).OnComplete(this, [this] {
    backgroundHiding = false;
    // Looked up again, because the image may have been destroyed during the fade.
    if (eng::UiImage* i = modalBackground.get()) i->object().SetActive(false);
  });
}

}  // namespace GameUI
