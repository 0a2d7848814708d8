// The screen manager: registry, lookups, the back key, closing by band, the modal background
// and navigation.
#include "engine/ui/ui_button.h"
#include "screen_test_support.h"

using namespace eng;
using namespace GameUI;

namespace screen_test {
namespace {

// The test body never builds a manager, so everything checked here has to come from the first
// Instance() call. The second call must return that same object, not another one.
TEST_F(ScreenTest, InstanceMakesAManagerWithItsContainerSoundAndBackground) {
  UIManager* m = UIManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object().name(), "UIManager");
  EXPECT_EQ(UIManager::Instance(), m);
  ASSERT_NE(m->PanelContainer(), nullptr);
  EXPECT_EQ(m->PanelContainer()->name(), "PanelContainer");
  EXPECT_EQ(m->PanelContainer()->parent(), &m->object());
  EXPECT_NE(m->GetAudioSource(), nullptr);
  ASSERT_NE(m->ModalBackground(), nullptr);
  Object& bg = m->ModalBackground()->object();
  EXPECT_EQ(bg.name(), "ModalBackground");
  EXPECT_EQ(bg.parent(), m->PanelContainer());
  // No modal panel is open yet, so the background exists but stays inactive; an active one would
  // dim the screen and take presses.
  EXPECT_FALSE(bg.activeSelf());
  EXPECT_EQ(m->ModalBackground()->color, (Color{0, 0, 0, 0.7f}));
  EXPECT_TRUE(m->object().scene()->persistent());
}

// Neither panel sets an id, so the one entry kept is under the class name, "TestPanel". The first
// manager must still be the instance, with its registry unchanged, after the second one is gone.
TEST_F(ScreenTest, ALaterManagerDestroysItselfAndTheFirstKeepsItsPanels) {
  Panel("A");
  UIManager& first = Manager();
  Panel("B");
  Object& second = engine->CreateObject("Second");
  second.AddComponent<UIManager>();
  // The surplus manager is looked for only after a frame has run, which gives the destruction time
  // to take effect.
  Frames(1);
  EXPECT_EQ(engine->FindObjectByName("Second"), nullptr);
  EXPECT_EQ(UIManager::Instance(), &first);
  EXPECT_EQ(first.RegisteredIds(), std::vector<std::string>{"TestPanel"});
}

TEST_F(ScreenTest, LookupsByIdAndClass) {
  TestPanel& shopA = Panel("ShopA", {.id = "Shop"});
  Panel("ShopB", {.id = "Shop"});  // same id: ignored
  OtherPanel& other = Panel<OtherPanel>("Other");
  UIManager& m = Manager();
  // The ids stand in registration order. "Shop" appears once because ShopB lost to ShopA, and the
  // panel without an id went in under its class name.
  EXPECT_EQ(m.RegisteredIds(), (std::vector<std::string>{"Shop", "OtherPanel"}));
  EXPECT_EQ(m.GetPanel("Shop"), &shopA);
  // By class: no entry under "TestPanel", so the first registered TestPanel (a subclass counts).
  EXPECT_EQ(m.GetPanel<TestPanel>(), &shopA);
  EXPECT_EQ(m.GetPanel<OtherPanel>(), &other);
  // Neither the duplicate id nor the successful lookups may leave a warning; the messages expected
  // below belong to failed lookups.
  EXPECT_EQ(log->Count(LogLevel::Warning), 0);

  bool called = false;
  // The completion runs even though no panel opens, so a caller that continues its flow from the
  // callback is not left waiting. The lookup by class and the one by id both keep this rule.
  EXPECT_EQ(m.OpenPanel<AbsentPanel>({}, [&] { called = true; }), nullptr);
  EXPECT_TRUE(called);
  EXPECT_TRUE(log->Contains("Panel not found: AbsentPanel"));
  called = false;
  EXPECT_EQ(m.OpenPanel("Nowhere", {}, [&] { called = true; }), nullptr);
  EXPECT_TRUE(called);
  EXPECT_TRUE(log->Contains("Panel not found: Nowhere"));
  called = false;
  // Closing a class that has no panel completes in the same way, within the call.
  m.ClosePanel<AbsentPanel>([&] { called = true; });
  EXPECT_TRUE(called);
}

// The name "NotePanel" belongs to an OtherPanel, and the real NotePanel was refused because its
// default id is that same name. The typed lookup must check the class of the entry it finds and
// return null, not hand back a panel of the wrong type.
TEST_F(ScreenTest, AnEntryOfAnotherClassUnderTheClassNameGivesNoneWithoutAMessage) {
  Panel<OtherPanel>("Decoy", {.id = "NotePanel"});
  Panel<NotePanel>("Note");  // its own id is taken
  UIManager& m = Manager();
  // Clearing the log here leaves only what the lookup itself writes to be counted.
  log->Clear();
  EXPECT_EQ(m.GetPanel<NotePanel>(), nullptr);
  EXPECT_EQ(log->Count(LogLevel::Warning), 0);
}

TEST_F(ScreenTest, TheBackKeyClosesTheLastScreenOrPopupAndPassesOverTheOtherBands) {
  struct Case {
    std::vector<std::pair<std::string, PanelSetup>> open;  // in the order their opens finish
    std::string closes;                                      // "" for none
  };
  // Only Screen and Popup panels react to the key. Among them the highest order wins, and the
  // latest opened wins a tie. In the fifth case Game opens last with order 1, yet Menu with order
  // 5 closes. In the fourth both have the same order, so Game closes although Menu is a Popup: the
  // band gives no priority.
  const Case cases[] = {
      {{{"Hud", {.type = UIPanelType::Overlay}}}, ""},
      {{{"Menu", {.type = UIPanelType::Screen}}, {"Hud", {.type = UIPanelType::Overlay, .order = 50}}}, "Menu"},
      {{{"Tip", {.type = UIPanelType::Tooltip, .order = 90}}, {"Menu", {}}, {"Ask", {.type = UIPanelType::Popup}}},
       "Ask"},
      {{{"Menu", {.type = UIPanelType::Popup}}, {"Game", {}}}, "Game"},  // equal orders: the later one
      {{{"Menu", {.order = 5}}, {"Game", {.order = 1}}}, "Menu"},         // the list is sorted by order
      {{{"Sys", {.type = UIPanelType::System}}}, ""},
  };
  for (const Case& c : cases) {
    // Each case gets a new engine and fixture state, so no panel or registry entry of the previous
    // case can take the key press.
    MakeEngine();
    SetUp();
    std::vector<TestPanel*> panels;
    for (auto& [name, setup] : c.open) {
      PanelSetup s = setup;
      // All these panels share one class. Without separate ids they would all claim "TestPanel"
      // and only the first would be registered.
      s.id = name;
      panels.push_back(&Panel(name, s));
    }
    // The manager is fetched after the panels are made because it registers those that exist by
    // then; a later panel needs RegisterPanel.
    UIManager& m = Manager();
    for (TestPanel* p : panels) {
      p->Open();
      // Each show ends before the next begins, so the order of the case's list is also the order
      // in which the opens finish.
      Run(0.5f);
    }
    PressBack();
    Run(0.5f);
    std::string closed;
    // The names of all closed panels are joined, so closing one panel too many also breaks the
    // comparison.
    for (TestPanel* p : panels)
      if (State(*p) == "Closed") closed += p->object().name();
    EXPECT_EQ(closed, c.closes) << c.open.size() << " panels, first " << c.open[0].first;
    // Exactly one panel leaves the open list, or none if the case names none: the Tip, Menu, Ask
    // case goes from 3 to 2.
    EXPECT_EQ(OpenNames(m).size(), c.open.size() - (c.closes.empty() ? 0 : 1));
  }
}

TEST_F(ScreenTest, CloseAllPanelsClosesOneBandOrAllAtOnceAndTakesPanelsStillOpening) {
  TestPanel& menu = Panel("Menu", {.id = "Menu"});
  TestPanel& ask = Panel("Ask", {.type = UIPanelType::Popup, .id = "Ask"});
  TestPanel& hud = Panel("Hud", {.type = UIPanelType::Overlay, .id = "Hud"});
  TestPanel& late = Panel("Late", {.type = UIPanelType::Popup, .id = "Late"});
  UIManager& m = Manager();
  for (TestPanel* p : {&menu, &ask, &hud}) p->Open();
  Run(0.5f);
  bool lateOpened = false;
  late.Open({}, [&] { lateOpened = true; });
  Run(0.1f);  // still in its show animation
  ASSERT_EQ(State(late), "Opening");
  // Ask is now in its hide animation and Late in its show animation, so the Popup call below meets
  // both unfinished states.
  ask.Close();  // closing: closed at once too
  m.CloseAllPanels(UIPanelType::Screen);
  EXPECT_EQ(State(menu), "Closed");
  EXPECT_EQ(State(late), "Opening");  // another band
  // No frame runs between this call and the checks, so both popups must be closed inside the call,
  // without an animation. Hud, an Overlay, is left alone.
  m.CloseAllPanels(UIPanelType::Popup);
  EXPECT_EQ(State(ask), "Closed");
  EXPECT_EQ(State(late), "Closed");
  EXPECT_EQ(State(hud), "Open");
  EXPECT_FALSE(late.object().activeSelf());
  // One second is longer than the rest of the interrupted show, so a completion that was still
  // pending would have run by now.
  Run(1);
  // Cut short, the show never ends: a tap during it cannot leave the panel over what came next.
  EXPECT_EQ(State(late), "Closed");
  EXPECT_FALSE(lateOpened);
  EXPECT_EQ(OpenNames(m), std::vector<std::string>{"Hud"});
  late.Open();
  Run(0.1f);
  // Without a band the call takes every open panel, and Late again in the middle of its show.
  m.CloseAllPanels();
  EXPECT_TRUE(m.OpenPanels().empty());
  EXPECT_EQ(State(hud), "Closed");
  EXPECT_EQ(State(late), "Closed");
  // CloseAllPanelsExcept keeps panels of its class.
  menu.Open();
  Panel<OtherPanel>("Other").Open();  // registered later by hand
  // The manager existed before this panel, so the panel must be registered by hand to be counted
  // among its open panels.
  m.RegisterPanel(engine->FindObjectByName("Other")->GetComponent<OtherPanel>());
  Run(0.5f);
  // The filter is the class, not the band or the id: Menu closes and Other stays.
  m.CloseAllPanelsExcept<OtherPanel>();
  EXPECT_EQ(OpenNames(m), std::vector<std::string>{"Other"});
}

// What draws right after the modal background, after each step: the top modal panel.
TEST_F(ScreenTest, TheModalBackgroundStaysDirectlyBelowTheTopModalPanel) {
  // A, B and C share order 10, so only the order of opening can rank them. Top outranks them by
  // order. Plain has the highest order but is not modal, so it must not attract the background.
  TestPanel& a = Panel("A", {.type = UIPanelType::Popup, .order = 10, .modal = true, .id = "A"});
  TestPanel& b = Panel("B", {.type = UIPanelType::Popup, .order = 10, .modal = true, .id = "B"});
  TestPanel& c = Panel("C", {.type = UIPanelType::Popup, .order = 10, .modal = true, .id = "C"});
  TestPanel& top = Panel("Top", {.type = UIPanelType::Popup, .order = 40, .modal = true, .id = "Top"});
  TestPanel& plain = Panel("Plain", {.type = UIPanelType::Popup, .order = 90, .id = "Plain"});
  UIManager& m = Manager();
  struct Step {
    TestPanel* panel;
    bool open;
    const char* above;  // drawn right after the background
  };
  // Three openings in a row used to push the background over the panels it should dim.
  const Step steps[] = {
      {&a, true, "A"},       {&b, true, "B"},  {&c, true, "C"},  {&plain, true, "C"},
      {&top, true, "Top"},   {&top, false, "C"}, {&c, false, "B"},
  };
  // The steps build on each other. After the third, A and B lie under the background and C above
  // it; closing Top and then C moves the background back down to C and then to B.
  for (const Step& s : steps) {
    if (s.open) s.panel->Open();
    else s.panel->Close();
    Run(0.5f);
    std::vector<std::string> drawn;
    for (Object* o : ui->DrawOrder()) drawn.push_back(o->name());
    auto bg = std::find(drawn.begin(), drawn.end(), "ModalBackground");
    // Both assertions must pass before the entry after the background is read: first that the
    // background is drawn at all, then that something follows it.
    ASSERT_NE(bg, drawn.end());
    ASSERT_NE(bg + 1, drawn.end());
    EXPECT_EQ(*(bg + 1), s.above) << s.panel->object().name() << (s.open ? " opened" : " closed");
  }
  // What a pointer meets, top first: the plain panel, the top modal panel, the background (which
  // swallows the press), then the dimmed modal panel under it.
  std::vector<std::string> hits;
  for (Object* o : ui->HitAll({270, 480})) hits.push_back(o->name());
  EXPECT_EQ(hits, (std::vector<std::string>{"Plain", "B", "ModalBackground", "A"}));
  // The counter others read still grows as before.
  EXPECT_EQ(m.CurrentMaxSortingOrder(), 1040);
  // Order 7 in the Screen band would fall below the counter, so the result is 1040 + 1 = 1041. The
  // System request gives 104000, 4000 more than the order asked for, because that is already above
  // the counter.
  EXPECT_EQ(m.GetNextSortingOrder(UIPanelType::Screen, 7), 1041);
  EXPECT_EQ(m.GetNextSortingOrder(UIPanelType::System, 100000), 104000);
}

TEST_F(ScreenTest, PanelsWithoutADrawingLayerOfTheirOwnShareTheBackgroundsLayer) {
  TestPanel& first = Panel("First", {.modal = true, .id = "First", .ownLayer = false});
  TestPanel& second = Panel("Second", {.modal = true, .id = "Second", .ownLayer = false});
  TestPanel& after = Panel("After", {.id = "After", .ownLayer = false});
  UIManager& m = Manager();
  // After opens first but was created last, and it is still drawn last. In a shared layer the draw
  // order here follows creation, and the background is slotted in just before Second, the top
  // modal panel.
  after.Open();
  first.Open();
  second.Open();
  Run(0.5f);
  std::vector<std::string> drawn;
  for (Object* o : ui->DrawOrder()) drawn.push_back(o->name());
  EXPECT_EQ(drawn, (std::vector<std::string>{"First", "ModalBackground", "Second", "After"}));
  // The background has to give up its own sorting as well, or it could not sit between panels that
  // share one layer.
  EXPECT_FALSE(m.ModalBackground()->object().GetComponent<UiCanvas>()->overrideSorting);
}

TEST_F(ScreenTest, TheBackgroundFadesOutOnlyWithTheLastModalPanel) {
  TestPanel& a = Panel("A", {.type = UIPanelType::Popup, .modal = true, .id = "A"});
  TestPanel& b = Panel("B", {.type = UIPanelType::Popup, .order = 5, .modal = true, .id = "B"});
  UIManager& m = Manager();
  UiImage& bg = *m.ModalBackground();
  a.Open();
  b.Open();
  Run(0.5f);
  EXPECT_FLOAT_EQ(bg.color.a, 0.7f);
  // B was the top modal panel, but A is still open, so the background keeps its full alpha of 0.7
  // and does not fade.
  b.Close();
  Run(0.5f);
  EXPECT_TRUE(bg.object().activeSelf());
  EXPECT_FLOAT_EQ(bg.color.a, 0.7f);
  a.Close();
  // A tenth of a second falls inside the fade: the background is still active with an alpha
  // between 0 and 0.7. After 0.25 seconds in all it is at 0 and inactive.
  Run(0.1f);
  EXPECT_TRUE(bg.object().activeSelf());
  EXPECT_GT(bg.color.a, 0);
  EXPECT_LT(bg.color.a, 0.7f);
  Run(0.15f);
  EXPECT_FALSE(bg.object().activeSelf());
  EXPECT_EQ(bg.color.a, 0);
}

TEST_F(ScreenTest, AShowDuringTheBackgroundsFadeOutKeepsItUnderTheNewModalPanel) {
  TestPanel& a = Panel("A", {.type = UIPanelType::Popup, .modal = true, .id = "A"});
  TestPanel& b = Panel("B", {.type = UIPanelType::Popup, .modal = true, .id = "B"});
  UIManager& m = Manager();
  UiImage& bg = *m.ModalBackground();
  a.Open();
  Run(0.5f);
  a.Close();
  Run(0.1f);  // the background is halfway out
  b.Open();
  // The wait is much longer than the rest of A's fade-out. If that fade were not cancelled, its
  // end would hide the background under the open B.
  Run(1);
  EXPECT_EQ(State(b), "Open");
  EXPECT_TRUE(bg.object().activeSelf());
  EXPECT_FLOAT_EQ(bg.color.a, 0.7f);
  // And a hide during the show's fade-in still ends hidden.
  b.CloseImmediate();
  Run(0.5f);
  EXPECT_FALSE(bg.object().activeSelf());
}

TEST_F(ScreenTest, ATapOnTheBackgroundClosesTheTopModalPanel) {
  TestPanel& under = Panel("Under", {.type = UIPanelType::Popup, .modal = true, .id = "Under"});
  TestPanel& dialog = Panel("Dialog", {.type = UIPanelType::Popup, .order = 20, .modal = true, .id = "Dialog"});
  UIManager& m = Manager();
  // The dialog covers only the middle of the screen.
  UiRect* r = dialog.rect();
  // With both anchors on one point the size comes from sizeOffset alone, so the dialog is 200 by
  // 200 and leaves the corner tapped below uncovered.
  r->anchorMin = r->anchorMax = {0.5f, 0.5f};
  r->sizeOffset = {200, 200};
  under.Open();
  dialog.Open();
  Run(0.5f);
  input->PointerDown(kMousePointer, {270, 480});  // on the dialog: nothing closes
  input->PointerUp(kMousePointer, {270, 480});
  Run(0.5f);
  EXPECT_EQ(OpenNames(m), (std::vector<std::string>{"Under", "Dialog"}));
  // The press lands on the background, which lies between the two panels. Only the top modal panel
  // closes, and one tap does not run through the whole stack.
  input->PointerDown(kMousePointer, {20, 20});  // on the background
  input->PointerUp(kMousePointer, {20, 20});
  Run(0.5f);
  EXPECT_EQ(OpenNames(m), std::vector<std::string>{"Under"});
}

TEST_F(ScreenTest, NavigationStatesAreSavedAndRestored) {
  TestPanel& menu = Panel("Menu", {.id = "Menu"});
  TestPanel& hud = Panel("Hud", {.type = UIPanelType::Overlay, .id = "Hud"});
  TestPanel& shop = Panel("Shop", {.type = UIPanelType::Popup, .id = "Shop"});
  UIManager& m = Manager();
  menu.Open();
  hud.Open();
  Run(0.5f);
  // Saving records the open panels and closes nothing, which is why the next line does it.
  m.SaveNavigationState();
  m.CloseAllPanels();
  shop.Open();
  Run(0.5f);
  // The restore closes Shop at once, before any frame runs, while the saved panels come back
  // through their normal show and need the wait below.
  m.RestoreNavigationState();
  EXPECT_EQ(State(shop), "Closed");
  Run(0.5f);
  EXPECT_EQ(OpenNames(m), (std::vector<std::string>{"Menu", "Hud"}));
  m.RestoreNavigationState();  // nothing saved any more
  EXPECT_EQ(OpenNames(m).size(), 2u);
  // GoBack closes the last Screen or Popup; with nothing open it restores a saved state.
  m.SaveNavigationState();
  // Hud opened last but is an Overlay, so GoBack passes over it and closes Menu. The state saved
  // just before is not used up by this.
  m.GoBack();
  Run(0.5f);
  EXPECT_EQ(OpenNames(m), std::vector<std::string>{"Hud"});
  m.CloseAllPanels();
  // With nothing open, GoBack falls back to the saved state. It holds Menu and Hud as they were
  // before the first GoBack, so Menu returns too.
  m.GoBack();
  Run(0.5f);
  EXPECT_EQ(OpenNames(m), (std::vector<std::string>{"Menu", "Hud"}));
}

TEST_F(ScreenTest, SettingsComeFromTheirRecordAndBadValuesAreNamed) {
  WriteAsset("ui/Dim.json", R"({"type": "UISettings", "modalBackgroundAlpha": 0.5})");
  WriteAsset("ui/Bad.json", R"({"type": "UISettings", "modalBackgroundAlpha": 3})");
  const TypeInfo* t = Registry::Get().Find("UISettings");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->menuPath, "UI/Settings");
  EXPECT_EQ(t->defaultAssetName, "UISettings");
  auto bad = engine->assets().Load<UISettings>("ui/Bad.json");
  ASSERT_NE(bad, nullptr);
  // An alpha of 3 is brought down to the upper limit of 1 and the asset still loads. The log must
  // name both the asset and the field so that the bad value can be found.
  EXPECT_EQ(bad->modalBackgroundAlpha, 1);
  EXPECT_TRUE(log->Contains("Bad"));
  EXPECT_TRUE(log->Contains("modalBackgroundAlpha"));
  // The scene covers two things: a manager with a settings asset, and a panel whose order of 500
  // lies outside the allowed range.
  WriteAsset("scenes/ui.json", R"({"name": "UI", "objects": [
    {"id": 1, "name": "UI", "components": [{"type": "UiCanvas"}, {"type": "UIManager", "settings": "ui/Dim.json"}]},
    {"id": 2, "name": "Ask", "components": [{"type": "UiRect"}, {"type": "TestPanel", "isModal": true,
                                                                 "sortingOrder": 500}]}]})");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/ui.json"), nullptr);
  EXPECT_TRUE(log->Contains("sortingOrder 500 is outside -100..100"));
  UIManager* m = UIManager::Instance();
  // The alpha from the settings is in place before any panel opens. The check after the show makes
  // sure that the fade also ends at 0.5 and not at the default 0.7.
  EXPECT_EQ(m->ModalBackground()->color.a, 0.5f);
  m->OpenPanel<TestPanel>();
  Run(0.5f);
  EXPECT_FLOAT_EQ(m->ModalBackground()->color.a, 0.5f);
  // The order is limited to 100, the nearest end of the range, so the panel remains usable.
  EXPECT_EQ(m->GetPanel<TestPanel>()->SortingOrder(), 100);
}

}  // namespace
}  // namespace screen_test
