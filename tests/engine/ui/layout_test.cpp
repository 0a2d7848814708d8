// Layout of rectangles and canvases, and the one global draw and hit-test order.
#include "ui_test_support.h"

using namespace eng;

namespace ui_test {
namespace {

// Checks where the UI system puts rectangles on screen, and what it draws and hits there. Each
// test builds a small tree of canvases, rectangles and images, sets component values and then asks
// ui for a result: screen boxes after Layout, quads from BuildDrawList, or objects from hit tests
// and DrawOrder. Tables run all their rows on one tree, so a row sets the fields it varies or
// undoes its change. Screen coordinates start at the bottom left, with y pointing up.
TEST_F(UiTest, RectanglesFollowAnchorsPivotPositionSizeAndScale) {
  struct Case {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, pos, size;
    glm::vec3 scale;
    UiBox expect;
  };
  // Parent: 200 × 100 box whose bottom-left corner is at (100, 200).
  const Case cases[] = {
      {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {1, 1, 1}, {{180, 240}, {220, 260}}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1}, {{100, 200}, {300, 300}}},
      {"stretched minus a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {1, 1, 1}, {{110, 205}, {290, 295}}},
      {"top-right corner pivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {30, 10}, {1, 1, 1}, {{270, 290}, {300, 300}}},
      {"anchored position moves the pivot", {0, 0}, {0, 0}, {0, 0}, {15, 5}, {10, 10}, {1, 1, 1}, {{115, 205}, {125, 215}}},
      {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {0, 20}, {1, 1, 1}, {{100, 250}, {300, 270}}},
      {"scale about the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {10, 10}, {2, 3, 1}, {{200, 250}, {220, 280}}},
      {"mirrored scale", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {10, 10}, {-1, 1, 1}, {{190, 250}, {200, 260}}},
  };
  Object& canvas = Canvas("Canvas");
  Object& parent = Rect("Parent", canvas, {100, 200}, {200, 100});
  Object& child = engine->CreateObject("Child", &parent.transform());
  auto* r = child.AddComponent<UiRect>();
  for (const Case& c : cases) {
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.pos;
    // Added to the span between the anchors: it is the whole size when they coincide and a margin
    // when they are apart, as in 200 - 20 = 180 wide.
    r->sizeOffset = c.size;
    // With an x scale of -1 the box runs left from the pivot at 200 to 190, and the expected box
    // still has the smaller x as its min.
    r->SetLocalScale(c.scale);
    ui->Layout();
    ASSERT_TRUE(r->laidOut()) << c.what;
    EXPECT_EQ(r->screenBox(), c.expect) << c.what << ": " << r->screenBox().min.x << "," << r->screenBox().min.y
                                        << " " << r->screenBox().max.x << "," << r->screenBox().max.y;
  }
}

TEST_F(UiTest, AParentsScaleScalesItsChildrenAboutItsPivot) {
  Object& canvas = Canvas("Canvas");
  Object& parent = Rect("Parent", canvas, {100, 100}, {100, 100}, {0, 0}, {0.5f, 0.5f});
  parent.transform().SetLocalScale({0.5f, 0.5f, 1});
  // Anchor and pivot are both the top-right corner, so the pivot lands at (125, 125) plus 10 * 0.5
  // in x, which is (130, 125), and 20 units become 10 pixels.
  Object& child = Rect("Child", parent, {10, 0}, {20, 20}, {1, 1}, {1, 1});
  ui->Layout();
  // Parent centred on (100, 100), 50 × 50 on screen; the child's corner sits at the parent's
  // top-right corner plus 10 units, i.e. 5 pixels.
  EXPECT_EQ(child.GetComponent<UiRect>()->screenBox(), (UiBox{{120, 115}, {130, 125}}));
  EXPECT_EQ(child.GetComponent<UiRect>()->pixelsPerUnit(), glm::vec2(0.5f, 0.5f));
}

TEST_F(UiTest, RootCanvasesScaleUnitsFromTheirReferenceResolution) {
  struct Case {
    glm::vec2 screen;
    UiScaleMode mode;
    // For ScaleWithScreen, 0 takes the width ratio, 1 the height ratio and 0.5 their geometric
    // mean: 1080 x 960 gives ratios 2 and 1, hence sqrt(2).
    float match;
    float expect;
  };
  const Case cases[] = {
      {{540, 960}, UiScaleMode::ScaleWithScreen, 0.5f, 1},
      {{1080, 1920}, UiScaleMode::ScaleWithScreen, 0.5f, 2},
      {{1080, 960}, UiScaleMode::ScaleWithScreen, 0, 2},
      {{1080, 960}, UiScaleMode::ScaleWithScreen, 1, 1},
      {{1080, 960}, UiScaleMode::ScaleWithScreen, 0.5f, std::sqrt(2.f)},
      // The whole 540 x 960 reference fits: the smaller ratio, whatever matchHeight says.
      {{600, 800}, UiScaleMode::FitReference, 0.5f, 800.f / 960},
      {{1080, 2520}, UiScaleMode::FitReference, 1, 2},
      {{1768, 2208}, UiScaleMode::FitReference, 0, 2208.f / 960},
      {{1080, 1920}, UiScaleMode::ConstantPixelSize, 0.5f, 1.5f},
  };
  Object& canvas = Canvas("Canvas");
  auto* cv = canvas.GetComponent<UiCanvas>();
  // Counts only in the ConstantPixelSize row; the other modes must ignore it.
  cv->scaleFactor = 1.5f;
  // Anchor and pivot are central, so the box stays in the middle of the screen at every factor and
  // its width shows the factor directly.
  Object& box = Rect("Box", canvas, {0, 0}, {100, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
  for (const Case& c : cases) {
    ui->SetScreenSize(c.screen);
    cv->scaleMode = c.mode;
    cv->matchHeight = c.match;
    ui->Layout();
    const UiBox b = box.GetComponent<UiRect>()->screenBox();
    EXPECT_NEAR(b.size().x, 100 * c.expect, 1e-3) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(b.center().x, c.screen.x / 2, 1e-3);
    EXPECT_NEAR(b.center().y, c.screen.y / 2, 1e-3);
    // The root canvas itself covers the screen whatever its own rectangle says.
    EXPECT_EQ(canvas.GetComponent<UiRect>()->screenBox(), (UiBox{{0, 0}, c.screen}));
  }
  // Bad reference values fall back to a factor of 1 instead of reaching the layout.
  for (UiScaleMode mode : {UiScaleMode::ScaleWithScreen, UiScaleMode::FitReference}) {
    cv->scaleMode = mode;
    for (glm::vec2 bad : {glm::vec2(0, 960), glm::vec2(NAN, 960), glm::vec2(-540, 960)}) {
      cv->referenceResolution = bad;
      EXPECT_EQ(cv->ScaleFor({1080, 1920}), 1.f);
    }
  }
  ui->SetScreenSize({NAN, 5});  // refused
  // The size set by the last table row still stands.
  EXPECT_EQ(ui->screenSize(), glm::vec2(1080, 1920));
}

TEST_F(UiTest, HitTestsFollowTheOneGlobalOrderAcrossCanvases) {
  // Everything overlaps at (50, 50).
  Object& low = Canvas("Low", 0);
  Object& high = Canvas("High", 5);
  Object& tie = Canvas("Tie", 5);  // enabled after High: drawn above it
  Image("LowImage", low, {0, 0}, {100, 100});
  Object& nested = Rect("Nested", low, {0, 0}, {100, 100});
  auto* nestedCanvas = nested.AddComponent<UiCanvas>();
  // Has no effect until overrideSorting is set below: NestedImage stays under HighImage although
  // 10 is above 5.
  nestedCanvas->sortOrder = 10;
  Image("NestedImage", nested, {0, 0}, {100, 100});
  Image("HighImage", high, {0, 0}, {100, 100});
  Object& first = Image("TieFirst", tie, {0, 0}, {100, 100});
  Image("TieChild", first, {0, 0}, {100, 100});
  Image("TieSecond", tie, {0, 0}, {50, 50});  // covers only up to (50, 50), exclusive

  auto names = [&](std::vector<Object*> v) {
    std::vector<std::string> out;
    for (Object* o : v) out.push_back(o->name());
    return out;
  };
  // Without override sorting the nested canvas belongs to its parent's layer.
  EXPECT_EQ(names(ui->HitAll({50, 50})),
            (std::vector<std::string>{"TieChild", "TieFirst", "HighImage", "NestedImage", "LowImage"}));
  // A later sibling covers the whole subtree of an earlier one, so TieSecond wins over the more
  // deeply nested TieChild.
  EXPECT_EQ(HitName({10, 10}), "TieSecond");
  nestedCanvas->overrideSorting = true;
  EXPECT_EQ(HitName({50, 50}), "NestedImage");
  // Draw order is the hit order reversed.
  std::vector<std::string> drawn = names(ui->DrawOrder());
  // TieSecond appears here although it missed (50, 50), because draw order involves no point. The
  // override with order 10 puts NestedImage last.
  EXPECT_EQ(drawn, (std::vector<std::string>{"LowImage", "HighImage", "TieFirst", "TieChild", "TieSecond",
                                             "NestedImage"}));
  nestedCanvas->sortOrder = -1;
  EXPECT_EQ(HitName({50, 50}), "TieChild");
}

TEST_F(UiTest, PointersPassWhatDoesNotTakeThemAndStopAtWhatDoes) {
  Object& back = Canvas("Back", 0);
  Object& front = Canvas("Front", 1);
  Image("Below", back, {0, 0}, {100, 100});
  Object& top = Image("Top", front, {0, 0}, {100, 100});
  struct Case {
    const char* what;
    // undo must restore what change altered, since the rows share one scene. A group left with
    // blocksHits off would make the later transparent row report Below instead of Top.
    std::function<void()> change, undo;
    std::string expect;
  };
  auto* img = top.GetComponent<UiImage>();
  auto* canvas = front.GetComponent<UiCanvas>();
  const Case cases[] = {
      {"visible on top", [] {}, [] {}, "Top"},
      {"not a hit target", [&] { img->hitTarget = false; }, [&] { img->hitTarget = true; }, "Below"},
      {"canvas ignores pointers", [&] { canvas->receivesPointers = false; }, [&] { canvas->receivesPointers = true; },
       "Below"},
      {"group lets hits through", [&] { top.AddComponent<UiOpacityGroup>()->blocksHits = false; },
       [&] { engine->DestroyImmediate(top.GetComponent<UiOpacityGroup>()); }, "Below"},
      {"fully transparent still blocks", [&] { img->color.a = 0; }, [&] { img->color.a = 1; }, "Top"},
      {"inactive object", [&] { top.SetActive(false); }, [&] { top.SetActive(true); }, "Below"},
      {"disabled image", [&] { img->SetEnabled(false); }, [&] { img->SetEnabled(true); }, "Below"},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(HitName({50, 50}), c.expect) << c.what;
    c.undo();
  }
  // Both images end at x = 100, so this point meets nothing.
  EXPECT_EQ(HitName({150, 50}), "-");
}

TEST_F(UiTest, OpacityMultipliesThroughTheSubtree) {
  Object& canvas = Canvas("Canvas");
  Object& outer = Rect("Outer", canvas, {0, 0}, {100, 100});
  Object& inner = Rect("Inner", outer, {0, 0}, {100, 100});
  Object& leaf = Image("Leaf", inner, {0, 0}, {10, 10});
  leaf.GetComponent<UiImage>()->color = {1, 0, 0, 0.8f};
  auto* g1 = outer.AddComponent<UiOpacityGroup>();
  auto* g2 = inner.AddComponent<UiOpacityGroup>();
  struct Case {
    float a1, a2;
    bool ignoreParents, disableOuter;
    // The image's 0.8 times the alphas of the groups that count: 0.8 * 0.5 * 0.5 = 0.2. With
    // ignoreParentGroups or a disabled outer group only the inner one counts, as in 0.8 * 0.5 =
    // 0.4. The NaN row ends at 0.
    float expect;
  };
  const Case cases[] = {
      {1, 1, false, false, 0.8f},    {0.5f, 0.5f, false, false, 0.2f}, {0.5f, 1, true, false, 0.8f},
      {0.25f, 0.5f, true, false, 0.4f}, {0.5f, 0.5f, false, true, 0.4f}, {2, NAN, false, false, 0},
  };
  for (const Case& c : cases) {
    g1->alpha = c.a1;
    g2->alpha = c.a2;
    g2->ignoreParentGroups = c.ignoreParents;
    g1->SetEnabled(!c.disableOuter);
    const UiDrawList& dl = ui->BuildDrawList();
    if (c.expect == 0) {
      EXPECT_TRUE(dl.quads.empty());
      // A result of 0 produces no quad, so there is nothing to read below.
      continue;
    }
    ASSERT_EQ(dl.quads.size(), 1u);
    EXPECT_NEAR(dl.quads[0].color.a, c.expect, 1e-6) << c.a1 << " " << c.a2;
    EXPECT_EQ(dl.quads[0].color.r, 1);
    // AlphaAt covers the groups only, so the image's own alpha is divided out: 0.2 / 0.8 = 0.25.
    EXPECT_NEAR(UiOpacityGroup::AlphaAt(leaf), c.expect / 0.8f, 1e-6);
  }
}

TEST_F(UiTest, ImagesFillTheirPartOfTheRectangleAndDrawInOrder) {
  Object& canvas = Canvas("Canvas");
  Object& bar = Image("Bar", canvas, {100, 100}, {200, 50});
  auto* img = bar.GetComponent<UiImage>();
  struct Case {
    UiFill fill;
    // Share of the width or height kept, from the side where the fill starts. 0.25 of 200 is 50
    // pixels: LeftToRight keeps x 100 to 150, RightToLeft 250 to 300. UiFill::None ignores it, and
    // 7 counts as 1.
    float amount;
    UiBox box;
  };
  const Case cases[] = {
      {UiFill::None, 0.25f, {{100, 100}, {300, 150}}},       {UiFill::LeftToRight, 0.25f, {{100, 100}, {150, 150}}},
      {UiFill::RightToLeft, 0.25f, {{250, 100}, {300, 150}}}, {UiFill::BottomToTop, 0.5f, {{100, 100}, {300, 125}}},
      {UiFill::TopToBottom, 0.5f, {{100, 125}, {300, 150}}},  {UiFill::LeftToRight, 7, {{100, 100}, {300, 150}}},
  };
  for (const Case& c : cases) {
    img->fill = c.fill;
    img->fillAmount = c.amount;
    const UiDrawList& dl = ui->BuildDrawList();
    ASSERT_EQ(dl.quads.size(), 1u);
    EXPECT_EQ(dl.quads[0].box, c.box) << static_cast<int>(c.fill);
    EXPECT_EQ(dl.quads[0].texture, kUiWhiteTexture);
  }
  // The last row left the fill at LeftToRight, so the amount still matters. NaN draws nothing,
  // unlike 7, which fills the box.
  img->fillAmount = NAN;
  EXPECT_TRUE(ui->BuildDrawList().quads.empty());
}

}  // namespace
}  // namespace ui_test
