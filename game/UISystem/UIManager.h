#pragma once
// The one way to the screens. A single instance that survives scene loads: at creation it
// registers every panel of the loaded scenes (inactive ones too) by PanelId; callers open, close
// and find panels by class or by id. It keeps the open panels sorted by sort order, owns the
// dimming background behind modal panels, closes the top Screen or Popup panel when the back
// key goes down, and can save and restore sets of open panels.
//
// Callbacks given to OpenPanel and ClosePanel always run: at once when the panel is missing or
// in the wrong state, else when its animation ends. They never run for an animation that
// CloseImmediate (or CloseAllPanels) cuts short.
//
// The modal background is kept directly below the top modal panel: the one drawn highest (by
// drawing layer, then hierarchy order) of the modal panels that are opening, open or closing;
// where drawing does not tell them apart, the one shown last. When that panel stands beside the
// background under the panel container, the background takes the panel's drawing layer (or
// none, as the panel has) and moves just before it among its siblings, so nothing draws between
// them; otherwise its layer goes to the panel's layer order less one. It fades in over 0.2 s when
// a modal panel starts to open and fades out over 0.2 s, then deactivates, when the last one
// starts to close; a show during a fade-out stops the fade-out, so the background never ends
// hidden under an open modal panel.
//
// CloseAllPanels also closes, at once, panels that are still in their show animation; so does
// CloseAllPanelsExcept.
#include <any>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "InstanceSlot.h"
#include "UISystem/UIPanel.h"
#include "UISystem/UIPanelType.h"
#include "UISystem/UISettings.h"
#include "engine/audio/source.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_image.h"

namespace GameUI {

class UIManager : public eng::Component {
 public:
  using Callback = UIPanel::Callback;
  static void Reflect(eng::TypeBuilder<UIManager>& t);

  // The live manager; else the first active one in the loaded scenes; else a new object
  // "UIManager" with a new manager (its creation hook runs at once and registers the panels that
  // exist then). Null only when no engine runs.
  static UIManager* Instance();

  UISettings* Settings() const { return settings.get(); }
  eng::AudioSource* GetAudioSource() const { return audioSource.get(); }

  // Adds a panel under its PanelId unless the id is taken (the first one wins, silently); a
  // panel at the root of its scene moves under the panel container.
  void RegisterPanel(UIPanel* panel);

  // The panel registered under T's class name when it is a T (none when it is not), else the
  // first registered T; else the warning "Panel not found: " with the class name, and none.
  template <class T>
  T* GetPanel();
  // The panel registered under the id; else the warning "Panel not found: " with the id.
  UIPanel* GetPanel(const std::string& panelId);

  template <class T>
  T* OpenPanel(std::any data = {}, Callback onComplete = {});
  UIPanel* OpenPanel(const std::string& panelId, std::any data = {}, Callback onComplete = {});
  template <class T>
  void ClosePanel(Callback onComplete = {});
  void ClosePanel(const std::string& panelId, Callback onComplete = {});

  // Closes at once every open, closing or opening panel (of one band when given).
  void CloseAllPanels(std::optional<UIPanelType> type = std::nullopt);
  template <class T>
  void CloseAllPanelsExcept();

  void SaveNavigationState();
  void RestoreNavigationState();
  void GoBack();

  // Called by UIPanel.
  void ShowModalBackground(UIPanel* panel);
  void HideModalBackground(UIPanel* panel);
  void RegisterOpenPanel(UIPanel* panel);
  void UnregisterOpenPanel(UIPanel* panel);

  // Hands out sort orders: base = type × 1000 + baseSorting; the highest so far becomes base
  // when base is higher, else grows by one (never past the integer range). Returns it.
  int GetNextSortingOrder(UIPanelType type, int baseSorting);

  // ---- for tools and tests
  // Open panels, sorted by SortingOrder (equal orders in the order their opens finished).
  std::vector<UIPanel*> OpenPanels();
  eng::UiImage* ModalBackground() const { return modalBackground.get(); }
  eng::Object* PanelContainer() const { return panelContainer.get(); }
  int CurrentMaxSortingOrder() const { return currentMaxSortingOrder; }
  std::vector<std::string> RegisteredIds() const;

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  UIPanel* FindId(const std::string& id, bool& found) const;
  // A panel class's name without its namespace, made once per class (for every registered
  // panel's class when it registers).
  const std::string& ClassName(const std::type_info& type);
  template <class T>
  std::vector<UIPanel*> ClosingSet(bool except);
  void CreateModalBackground();
  void OnBackgroundClicked();
  void CloseAllPanelsMethod();
  void PlaceModalBackground();
  UIPanel* TopModal();
  float BackgroundAlpha() const;
  // The last open Screen or Popup panel, or null.
  UIPanel* LastBackKeyPanel();
  std::vector<UIPanel*> OpeningPanels(std::optional<UIPanelType> type);

  inline static InstanceSlot<UIManager> instance{
      {.search = true, .create = true, .keepAcrossLoads = true, .objectName = "UIManager"}};

  std::shared_ptr<UISettings> settings;
  eng::Ref<eng::Object> panelContainer;
  std::shared_ptr<eng::Template> modalBackgroundTemplate;
  eng::Ref<eng::AudioSource> audioSource;
  std::vector<std::pair<std::string, eng::Ref<UIPanel>>> registeredPanels;  // in registration order
  std::vector<eng::Ref<UIPanel>> openPanels;
  std::vector<eng::Ref<UIPanel>> closing;  // CloseAllPanels' list, its room kept
  std::deque<std::pair<std::type_index, std::string>> classNames;  // see ClassName
  std::vector<std::vector<eng::Ref<UIPanel>>> navigationHistory;
  eng::Ref<eng::UiImage> modalBackground;
  int currentMaxSortingOrder = 0;

  // Modal panels that showed the background and have not hidden it yet, oldest first.
  std::vector<eng::Ref<UIPanel>> modalShown;
  eng::Tween backgroundFade;
  bool backgroundHiding = false;
  bool duplicate = false;
};

// ---------------------------------------------------------------- templates

template <class T>
T* UIManager::GetPanel() {
  static_assert(std::is_base_of_v<UIPanel, T>, "GetPanel<T>: T is a panel class");
  const std::string& name = ClassName(typeid(T));
  bool found = false;
  UIPanel* byName = FindId(name, found);
  if (found) return dynamic_cast<T*>(byName);
  for (auto& [id, ref] : registeredPanels)
    if (T* t = dynamic_cast<T*>(ref.get())) return t;
  eng::Log::Warning("Panel not found: " + name);
  return nullptr;
}

template <class T>
T* UIManager::OpenPanel(std::any data, Callback onComplete) {
  T* p = GetPanel<T>();
  if (p) p->Open(std::move(data), std::move(onComplete));
  else if (onComplete) onComplete();
  return p;
}

template <class T>
void UIManager::ClosePanel(Callback onComplete) {
  T* p = GetPanel<T>();
  if (p) p->Close(std::move(onComplete));
  else if (onComplete) onComplete();
}

template <class T>
std::vector<UIPanel*> UIManager::ClosingSet(bool except) {
  std::vector<UIPanel*> out;
  for (UIPanel* p : OpenPanels())
    if (!except || !dynamic_cast<T*>(p)) out.push_back(p);
  for (UIPanel* p : OpeningPanels(std::nullopt))
    if (!except || !dynamic_cast<T*>(p)) out.push_back(p);
  return out;
}

template <class T>
void UIManager::CloseAllPanelsExcept() {
  std::vector<eng::Ref<UIPanel>> list;
  for (UIPanel* p : ClosingSet<T>(true)) list.emplace_back(p);
  for (auto& r : list)
    if (UIPanel* p = r.get()) p->CloseImmediate();
}

}  // namespace GameUI
