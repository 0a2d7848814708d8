#pragma once
// Panels that record what happens to them, and an engine with input, widgets, tweens and a
// silent sound module for the screen-system tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UISystem/UIManager.h"
#include "UISystem/UIPanel.h"
#include "UISystem/UIPanelOf.h"
#include "engine/audio/audio_module.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "support/fixture.h"

namespace screen_test {

using GameUI::UIAnimationType;
using GameUI::UIPanelType;

struct PanelSetup {
  UIPanelType type = UIPanelType::Screen;
  int order = 0;
  bool modal = false;
  UIAnimationType open = UIAnimationType::Fade;
  UIAnimationType close = UIAnimationType::Fade;
  std::string id = "";
  bool ownLayer = true;  // a drawing layer at band × 1000 + order, as the game's screens have
};

// Writes "Name.Hook" for every hook and callback list entry into a shared trace.
class TestPanel : public GameUI::UIPanel {
 public:
  static void Reflect(eng::TypeBuilder<TestPanel>& t) { t.Base<GameUI::UIPanel>(); }
  void Configure(const PanelSetup& s) {
    panelType = s.type;
    sortingOrder = s.order;
    isModal = s.modal;
    openAnimation = s.open;
    closeAnimation = s.close;
    panelId = s.id;
  }
  void SetSounds(std::shared_ptr<eng::AudioClip> open, std::shared_ptr<eng::AudioClip> close) {
    customOpenSound = std::move(open);
    customCloseSound = std::move(close);
  }
  void SetDurations(float open, float close) {
    openDuration = open;
    closeDuration = close;
  }
  void Trace(std::vector<std::string>* t) {
    trace = t;
    OnBeforeOpen.Subscribe([this](UIPanel*) { Add("OnBeforeOpen"); });
    OnAfterOpen.Subscribe([this](UIPanel*) { Add("OnAfterOpen"); });
    OnBeforeClose.Subscribe([this](UIPanel*) { Add("OnBeforeClose"); });
    OnAfterClose.Subscribe([this](UIPanel*) { Add("OnAfterClose"); });
  }
  float canvasGroupAlpha() const { return canvasGroup()->alpha; }
  eng::UiRect* rect() const { return rectTransform(); }
  std::vector<std::string>* trace = nullptr;

 protected:
  void OnBeforeOpenInternal() override { Add("OnBeforeOpenInternal"); }
  void OnAfterOpenInternal() override { Add("OnAfterOpenInternal"); }
  void OnBeforeCloseInternal() override { Add("OnBeforeCloseInternal"); }
  void OnAfterCloseInternal() override { Add("OnAfterCloseInternal"); }
  void Add(const std::string& what) {
    if (trace) trace->push_back(object().name() + "." + what);
  }
};

// Another class, for lookups by class.
class OtherPanel : public TestPanel {
 public:
  static void Reflect(eng::TypeBuilder<OtherPanel>& t) { t.Base<GameUI::UIPanel>(); }
};
class AbsentPanel : public TestPanel {};

struct Note {
  std::string text;
};
class NotePanel : public GameUI::UIPanelOf<Note> {
 public:
  static void Reflect(eng::TypeBuilder<NotePanel>& t) { t.Base<GameUI::UIPanel>(); }
  std::vector<std::string>* trace = nullptr;
  const std::optional<Note>& current() const { return data; }

 protected:
  void OnBeforeOpenInternal() override {
    if (trace) trace->push_back("OnBeforeOpenInternal");
  }
  void OnDataSet(const Note& n) override {
    if (trace) trace->push_back("OnDataSet(" + n.text + ")" + (object().activeSelf() ? " active" : " inactive"));
  }
};

class ScreenTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    static bool registered = false;
    if (!registered) {
      eng::Registry::Get().Register<TestPanel>("TestPanel");
      eng::Registry::Get().Register<OtherPanel>("OtherPanel");
      eng::Registry::Get().Register<NotePanel>("NotePanel");
      registered = true;
    }
    input = &engine->AddModule(std::make_unique<eng::Input>(*engine));
    ui = &eng::UiSystem::Of(*engine);
    engine->AddModule(std::make_unique<eng::TweenSystem>());
    engine->AddModule(std::make_unique<eng::AudioModule>(std::make_unique<eng::NullAudioBackend>()));
  }

  // A panel at the scene root (the manager moves it under its container), stretched over the
  // screen, with a drawing layer of its own unless told otherwise.
  template <class P = TestPanel>
  P& Panel(const std::string& name, const PanelSetup& s = {}) {
    eng::Object& o = engine->CreateObject(name);
    o.AddComponent<eng::UiRect>()->Stretch();
    o.AddComponent<eng::UiImage>();
    if (s.ownLayer) {
      auto* c = o.AddComponent<eng::UiCanvas>();
      c->overrideSorting = true;
      c->sortOrder = static_cast<int>(s.type) * 1000 + s.order;
    }
    P* p = o.AddComponent<P>();
    if constexpr (std::is_base_of_v<TestPanel, P>) {
      p->Configure(s);
      p->Trace(&trace);
    }
    return *p;
  }
  // The manager on a root canvas; it registers the panels made so far.
  GameUI::UIManager& Manager() {
    eng::Object& o = engine->CreateObject("UI");
    o.AddComponent<eng::UiCanvas>();
    return *o.AddComponent<GameUI::UIManager>();
  }
  // Runs frames until `seconds` of frame time have passed (60 frames a second).
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60)), 1.f / 60); }
  void PressBack() {
    input->SetEventPump([this] { input->KeyEvent(eng::Key::Escape, true); });
    Frames(1);
    input->SetEventPump([this] { input->KeyEvent(eng::Key::Escape, false); });
    Frames(1);
    input->SetEventPump({});
  }
  static std::string State(const GameUI::UIPanel& p) {
    if (!p.IsOpen() && !p.IsAnimating()) return "Closed";
    if (!p.IsOpen()) return "Opening";
    return p.IsAnimating() ? "Closing" : "Open";
  }
  std::vector<std::string> OpenNames(GameUI::UIManager& m) {
    std::vector<std::string> out;
    for (auto* p : m.OpenPanels()) out.push_back(p->object().name());
    return out;
  }

  eng::Input* input = nullptr;
  eng::UiSystem* ui = nullptr;
  std::vector<std::string> trace;
};

}  // namespace screen_test
