// Tweens of widget values run on the frame loop and stop with their widget.
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "ui_test_support.h"

using namespace eng;

namespace ui_test {
namespace {

class UiTweenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine->AddModule(std::make_unique<TweenSystem>());
  }
};

TEST_F(UiTweenTest, EachWidgetValueRunsFromWhereItIsToItsTarget) {
  Object& canvas = Canvas("Canvas");
  Object& w = Image("W", canvas, {10, 20}, {50, 50});
  auto* rect = w.GetComponent<UiRect>();
  auto* img = w.GetComponent<UiImage>();
  auto* group = w.AddComponent<UiOpacityGroup>();
  img->fill = UiFill::LeftToRight;
  img->color = {0, 0, 0, 1};
  // Linear eases so that the halfway values are exact halves.
  TweenGroupAlpha(*group, 0, 1).SetEase(Ease::Linear);
  TweenAnchoredPosition(*rect, {110, 220}, 1).SetEase(Ease::Linear);
  TweenRectScale(*rect, {3, 3, 1}, 1).SetEase(Ease::Linear);
  TweenColor(*img, {1, 0.5f, 0, 0.5f}, 1).SetEase(Ease::Linear);
  TweenFillAmount(*img, 0.5f, 1).SetEase(Ease::Linear);
  Frames(30, 1.f / 60);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4);
  EXPECT_NEAR(rect->anchoredPosition.x, 60, 1e-3);
  EXPECT_NEAR(rect->anchoredPosition.y, 120, 1e-3);
  EXPECT_NEAR(rect->localScale().x, 2, 1e-4);
  EXPECT_NEAR(img->color.g, 0.25f, 1e-4);
  EXPECT_NEAR(img->fillAmount, 0.75f, 1e-4);
  Frames(31, 1.f / 60);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_EQ(rect->anchoredPosition, glm::vec2(110, 220));
  EXPECT_EQ(rect->localScale(), glm::vec3(3, 3, 1));
  EXPECT_EQ(img->color, (Color{1, 0.5f, 0, 0.5f}));
  EXPECT_EQ(img->fillAmount, 0.5f);
  // The drawn result follows: half-filled, scaled three times about the bottom-left pivot.
  const UiDrawList& dl = ui->BuildDrawList();
  EXPECT_TRUE(dl.quads.empty());  // the group's alpha is 0
  group->alpha = 1;
  ASSERT_EQ(ui->BuildDrawList().quads.size(), 1u);
  EXPECT_EQ(ui->drawList().quads[0].box, (UiBox{{110, 220}, {185, 370}}));
}

TEST_F(UiTweenTest, ATweenStopsQuietlyWhenItsWidgetIsDestroyed) {
  Object& canvas = Canvas("Canvas");
  Object& w = Image("W", canvas, {0, 0}, {10, 10});
  Tween t = TweenColorAlpha(*w.GetComponent<UiImage>(), 0, 1);
  Frames(5);
  engine->DestroyImmediate(&w);
  Frames(5);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace ui_test
