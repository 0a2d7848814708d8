// The on-screen controls of the shipped game scene on every portrait phone shape from 9:16 to
// 9:21: while a level runs with its banner shown, no button overlaps the banner or another
// button, and every button lies wholly on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameManager/GameManager.h"
#include "engine/ads/ad_network.h"
#include "engine/ads/ad_widget_presenter.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "support/fixture.h"

using namespace eng;

namespace {

struct Widget {
  std::string name;
  UiBox box;
};

bool Overlap(const UiBox& a, const UiBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class ControlsLayoutTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AppOptions options;
    options.headless = true;
    options.network = "Online";
    MakeGameEngine(options);
    // What a player sees of the ads: the banner as a strip at the bottom edge.
    engine->GetModule<AdNetwork>()->SetPresenter(std::make_unique<WidgetAdPresenter>(*engine));
    ASSERT_TRUE(engine->LoadSceneFileNow("scenes/game.json"));
    Frames(1);
    ASSERT_TRUE(GameManager::Instance());
    GameManager::Instance()->StartGame();
    Frames(180);  // the screens' animations end and the banner loads
  }

  // Every button of the controls and the in-game screen (the skip button included, which shows
  // from the third failure on) and the banner strip, laid out for `screen`.
  std::vector<Widget> LayOut(glm::vec2 screen) {
    UiSystem* ui = engine->GetModule<UiSystem>();
    ui->SetScreenSize(screen);
    std::vector<Object*> buttons;
    for (const char* panel : {"ControlsPanel", "InGamePanel"}) {
      Object* p = engine->FindObjectByPath(std::string("UIManager/PanelContainer/") + panel);
      if (!p) {
        ADD_FAILURE() << panel << " is missing";
        continue;
      }
      for (auto& child : p->children())
        if (child->GetComponent<UiButton>()) {
          child->SetActive(true);
          buttons.push_back(child.get());
        }
    }
    ui->Layout();
    std::vector<Widget> out;
    for (Object* b : buttons) out.push_back({b->name(), b->GetComponent<UiRect>()->screenBox()});
    if (Object* overlay = engine->FindObjectByName("AdOverlay"))
      for (auto& child : overlay->children())
        if (child->name().starts_with("Banner_") && child->activeSelf())
          out.push_back({"banner", child->GetComponent<UiRect>()->screenBox()});
    return out;
  }
};

TEST_F(ControlsLayoutTest, ButtonsStayOnScreenAndClearOfTheBannerAndEachOther) {
  struct Shape {
    float width, height;
  };
  const Shape shapes[] = {{540, 960},   {1080, 1920}, {720, 1440},  {1080, 2160}, {1080, 2280},
                          {1080, 2340}, {1080, 2400}, {1440, 3200}, {1080, 2520}, {720, 1680}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    const std::vector<Widget> widgets = LayOut({s.width, s.height});
    ASSERT_EQ(widgets.size(), 8u);  // five controls, settings, skip, the banner
    EXPECT_EQ(widgets.back().name, "banner");
    for (size_t i = 0; i < widgets.size(); ++i) {
      const UiBox& a = widgets[i].box;
      EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= s.width && a.max.y <= s.height)
          << widgets[i].name << " leaves the screen";
      EXPECT_GT(a.size().x, 0) << widgets[i].name;
      for (size_t j = i + 1; j < widgets.size(); ++j)
        EXPECT_FALSE(Overlap(a, widgets[j].box)) << widgets[i].name << " overlaps " << widgets[j].name;
    }
  }
}

}  // namespace
