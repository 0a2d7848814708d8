// Every screen at every phone shape the game is laid out for, and in a landscape window: the game
// is played headless with --window through the loading screen, the menu, a level, the settings,
// the fail screen, the skip offer and chapter complete, and the --inspect dump of each moment is
// read for what a player would see: every visible text and button inside the screen, every text
// inside its box on the lines it was written with, no two buttons of one screen overlapping, no
// button under the banner, and the chapter's intro card clear of the buttons beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_play.h"
#include "support/fixture.h"
#include "support/inspect.h"

namespace {

using namespace level_play;
using nlohmann::json;

struct Shape {
  const char* name;
  int width, height;
};
const Shape kShapes[] = {
    {"3x4", 600, 800},      {"9x16", 540, 960},         {"9x19_5", 720, 1560},
    {"9x20", 720, 1600},    {"9x21", 1080, 2520},       {"Foldable4x5", 1768, 2208},
    {"Landscape16x9", 1600, 900},
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

// The screen the game lays out for: the window, or the 4:5 column of a wider one.
glm::vec2 GameScreen(const Shape& s) {
  if (s.width * 5 <= s.height * 4) return {s.width, s.height};
  return {std::round(static_cast<float>(s.height) * 4 / 5), s.height};
}

// The banner is the network's standard 320 x 50 strip at the bottom, on the ad overlay's canvas
// (540 x 960 units matched halfway between width and height): the strip it may cover, the whole
// width wide.
float BannerTop(glm::vec2 screen) { return 50 * std::sqrt(screen.x / 540 * screen.y / 960); }

const std::string kPanels = "UIManager/PanelContainer/";

struct Box {
  glm::vec2 min{0}, max{0};
  bool Within(const Box& o, float slack) const {
    return min.x >= o.min.x - slack && min.y >= o.min.y - slack && max.x <= o.max.x + slack &&
           max.y <= o.max.y + slack;
  }
  bool Overlaps(const Box& o, float slack) const {
    return std::min(max.x, o.max.x) - std::max(min.x, o.min.x) > slack &&
           std::min(max.y, o.max.y) - std::max(min.y, o.min.y) > slack;
  }
  bool Empty() const { return !(max.x > min.x && max.y > min.y); }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}
Box BoxOf(const json& fields, const char* lo, const char* hi) {
  return {{fields[lo][0].get<float>(), fields[lo][1].get<float>()}, {fields[hi][0].get<float>(), fields[hi][1].get<float>()}};
}

// A widget as the dump shows it, when it is drawn (active, laid out, not faded out).
struct Widget {
  std::string path;
  std::string canvas;  // the nearest canvas above or on it: one screen's widgets share it
  Box box;
  bool button = false;
  const json* text = nullptr;  // the text's fields
};

void Collect(const json& objects, const std::string& canvas, float alpha, std::vector<Widget>& out) {
  for (const json& o : objects) {
    if (!o["activeInHierarchy"].get<bool>()) continue;
    std::string here = canvas;
    float a = alpha;
    const json *rect = nullptr, *text = nullptr, *image = nullptr;
    bool button = false;
    for (const json& c : o["components"]) {
      if (!c["enabled"].get<bool>()) continue;
      const std::string type = c["type"];
      if (type == "UiCanvas") here = o["path"];
      if (type == "UiOpacityGroup") a *= c["fields"]["alpha"].get<float>();
      if (type == "UiRect") rect = &c["fields"];
      if (type == "UiText") text = &c["fields"];
      if (type == "UiImage") image = &c["fields"];
      if (type == "UiButton") button = true;
    }
    if (rect && !here.empty() && a > 0) {
      Widget w{o["path"], here, BoxOf(*rect, "screenMin", "screenMax"), button, nullptr};
      const bool shownText = text && !(*text)["text"].get<std::string>().empty() && (*text)["color"][3] > 0;
      const bool shownImage = image && (*image)["color"][3] > 0;
      if (shownText) w.text = text;
      if (!w.box.Empty() && (shownText || shownImage || button)) out.push_back(w);
    }
    Collect(o["children"], here, a, out);
  }
}

// What is wrong with one moment of one shape, one line per fault.
std::vector<std::string> Faults(const json& dump, glm::vec2 screen, bool bannerShown) {
  std::vector<Widget> widgets;
  for (const json& scene : dump["scenes"]) Collect(scene["objects"], "", 1, widgets);
  const Box whole{{0, 0}, screen};
  const float px = 0.51f;  // rounding of boxes on the pixel grid
  std::vector<std::string> faults;
  auto fault = [&](const std::string& what, const Widget& w, const Box& b) {
    std::ostringstream s;
    s << w.path << ": " << what << " " << b;
    faults.push_back(s.str());
  };
  for (const Widget& w : widgets) {
    if (!w.box.Within(whole, px)) fault("leaves the screen", w, w.box);
    if (w.text) {
      const Box t = BoxOf(*w.text, "textMin", "textMax");
      if (!t.Within(w.box, px)) fault("text leaves its box " + testing::PrintToString(w.box.min), w, t);
      const std::string s = (*w.text)["text"];
      const int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
      if ((*w.text)["lineCount"] != lines) fault("text wraps onto " + (*w.text)["lineCount"].dump() + " lines", w, t);
    }
    // A button over the whole screen is a backdrop that takes presses, not a button to read.
    const bool backdrop = w.box.Within(whole, px) && whole.Within(w.box, px);
    if (w.button && bannerShown && !backdrop && w.box.min.y < BannerTop(screen) - px)
      fault("lies under the banner", w, w.box);
  }
  for (size_t i = 0; i < widgets.size(); ++i)
    for (size_t j = i + 1; j < widgets.size(); ++j) {
      const Widget &a = widgets[i], &b = widgets[j];
      if (a.button && b.button && a.canvas == b.canvas && a.box.Overlaps(b.box, px))
        fault("overlaps " + b.path, a, a.box);
    }
  // The chapter's intro card is drawn over the level's display: it must not hide a button of it.
  for (const Widget& card : widgets) {
    if (card.path != "ChapterIntro/Banner") continue;
    for (const Widget& w : widgets)
      if (w.button && w.canvas == "UIManager/PanelContainer/InGamePanel" && card.box.Overlaps(w.box, px))
        fault("covers " + w.path, card, card.box);
  }
  return faults;
}

// The first chapter's last level ends at a wall: three runs into it bring the skip offer, and
// skipping it brings the second chapter's intro card.
struct Moment {
  const char* name;
  LevelId at;
  std::string script;
  double seconds;
  bool wall;             // played on the wall game
  std::string open;      // an object that must be active then (the screen being looked at)
  bool bannerShown;
};

std::vector<Moment> Moments() {
  const std::string play = "3.0 click " + kPlay + "\n";
  const std::string skip = play + "5.5 key-down Up\n9.5 click " + kPanels + "LevelFailPanel/RetryButton\n16.0 click " +
                           kPanels + "LevelFailPanel/RetryButton\n22.0 key-up Up\n22.5 click " + kPanels +
                           "LevelFailPanel/RetryButton\n26.5 click " + kPanels + "InGamePanel/SkipButton\n";
  std::string complete;  // the first chapter's last level, won, up to the press on NEXT
  {
    std::istringstream in(ReadScript({0, 3}));
    for (std::string line; std::getline(in, line);)
      if (line.find("NextButton") == std::string::npos) complete += line + "\n";
  }
  return {
      {"loading", {0, 0}, "", 1.48, false, "Canvas/Splash", false},  // the art all but grown
      {"menu", {0, 0}, "", 3.0, false, kPanels + "MainPanel", false},
      // A chapter of five levels, the third being played: five marks, the middle one current.
      {"play", {3, 2}, play, 5.0, false, kPanels + "ControlsPanel", true},
      {"settings", {3, 2}, play + "4.5 click " + kPanels + "InGamePanel/SettingsButton\n", 5.5, false,
       kPanels + "SettingsPanel", true},
      {"fail", {0, 0}, play + "5.5 key-down Up\n", 11.5, false, kPanels + "LevelFailPanel", true},
      {"skip offer", {0, 3}, skip, 27.3, true, kPanels + "RewardedPanel", true},
      {"intro after a skip", {0, 3}, skip + "28.0 click " + kPanels + "RewardedPanel/Box/WatchAdButton\n", 34.0, true,
       "ChapterIntro/Banner", true},
      {"chapter complete", {0, 3}, complete, 22.3, false, kPanels + "LevelCompletePanel", true},
  };
}

const json* ByPath(const json& objects, const std::string& path) {
  for (const json& o : objects) {
    if (o["path"] == path) return &o;
    if (path.rfind(o["path"].get<std::string>() + "/", 0) == 0) return ByPath(o["children"], path);
  }
  return nullptr;
}
const json* ByPathInDump(const json& dump, const std::string& path) {
  for (const json& s : dump["scenes"])
    if (const json* o = ByPath(s["objects"], path)) return o;
  return nullptr;
}

class ScreenShapes : public testing::TestWithParam<Shape> {
 protected:
  static void SetUpTestSuite() { wall = new WalledGame({0, 3}); }
  static void TearDownTestSuite() {
    delete wall;
    wall = nullptr;
  }
  static WalledGame* wall;
};
WalledGame* ScreenShapes::wall = nullptr;

TEST_P(ScreenShapes, EveryScreenIsWholeAndReadable) {
  const Shape& shape = GetParam();
  const glm::vec2 screen = GameScreen(shape);
  for (const Moment& m : Moments()) {
    SCOPED_TRACE(m.name);
    level_play::Run run;
    run.script = m.script;
    run.seconds = m.seconds;
    run.flags = "--window " + std::to_string(shape.width) + "x" + std::to_string(shape.height);
    if (m.wall) run.assets = wall->assets();
    const Outcome o = Play(m.at, run);
    ASSERT_EQ(o.status, 0) << o.log;
    // The moment is the one meant: its screen is up, fully shown.
    const json* open = ByPathInDump(o.dump, m.open);
    ASSERT_TRUE(open) << m.open;
    EXPECT_TRUE((*open)["activeInHierarchy"].get<bool>()) << m.open;
    EXPECT_GE((*open)["localScale"][0].get<float>(), 0.98f) << m.open;
    for (const std::string& f : Faults(o.dump, screen, m.bannerShown)) ADD_FAILURE() << f;
    if (std::string(m.name) == "menu") {
      // The title band runs from edge to edge along the top.
      const json* band = ByPathInDump(o.dump, kPanels + "MainPanel/TitleBand");
      ASSERT_TRUE(band);
      const Box b = BoxOf((*testing_support::ComponentOf(*band, "UiRect"))["fields"], "screenMin", "screenMax");
      EXPECT_NEAR(b.min.x, 0, 0.51) << b;
      EXPECT_NEAR(b.max.x, screen.x, 0.51) << b;
      EXPECT_NEAR(b.max.y, screen.y, 0.51) << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

}  // namespace
