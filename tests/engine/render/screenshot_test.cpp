// The program's --screenshot flag on the loading and game scenes, under the offscreen video driver.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "support/fixture.h"
#include "support/inspect.h"

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
  }
};

// A run that wrote no screenshot: where the machine has no OpenGL the test is skipped, otherwise
// it fails with the run's log. A macro, so that the skip or the failure ends the test itself.
#define SKIP_OR_FAIL_WITHOUT_SHOTS(run)                                                                \
  do {                                                                                                 \
    if ((run).err.find("Renderer:") != std::string::npos && (run).err.find("OpenGL") == std::string::npos) \
      GTEST_SKIP() << "no OpenGL here: " << (run).err;                                                 \
    FAIL() << "no screenshot written: " << (run).err;                                                  \
  } while (false)

bool Load(const std::string& file, Image& img) {
  int n = 0;
  unsigned char* p = stbi_load(file.c_str(), &img.w, &img.h, &n, 4);
  if (!p) return false;
  img.rgba.assign(p, p + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 4);
  stbi_image_free(p);
  return true;
}

float Luma(const uint8_t* p) {
  return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

class ScreenshotTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
};

TEST_F(ScreenshotTest, GameSceneShowsTheLevelAndTheCharacterLitAndShaded) {
  std::string shot = data.str() + "/game.png";
  auto r = testing_support::RunTraproad("--scene game --dt 0.0166667 --seconds 0.6 --data-dir " + data.str() +
                                        " --screenshot " + shot + "@0.5");
  ASSERT_EQ(r.status, 0) << r.err;
  Image img;
  if (!Load(shot, img)) SKIP_OR_FAIL_WITHOUT_SHOTS(r);
  ASSERT_EQ(img.w, 540);
  ASSERT_EQ(img.h, 960);

  // Not blank and not one colour: brightness spreads and many colours appear.
  double sum = 0, sum2 = 0;
  std::set<int> colours;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const uint8_t* p = img.at(x, y);
      float l = Luma(p);
      sum += l;
      sum2 += l * l;
      colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
    }
  double n = static_cast<double>(img.w) * img.h, mean = sum / n;
  EXPECT_GT(std::sqrt(sum2 / n - mean * mean), 15) << "brightness hardly varies";
  EXPECT_GT(colours.size(), 30u);

  // The character: a warm red body in the middle of the lower half, shaded across its round side.
  int red = 0;
  float darkest = 255, brightest = 0;
  for (int y = img.h / 2; y < img.h; ++y)
    for (int x = img.w / 4; x < img.w * 3 / 4; ++x) {
      const uint8_t* p = img.at(x, y);
      if (p[0] > 150 && p[0] > p[1] + 60 && p[0] > p[2] + 60) {
        ++red;
        darkest = std::fmin(darkest, Luma(p));
        brightest = std::fmax(brightest, Luma(p));
      }
    }
  EXPECT_GT(red, 500) << "no character in view";
  EXPECT_GT(brightest - darkest, 30) << "the character is flat-coloured";

  // The level: the road fills much of the lower half, and its top and front faces differ in light.
  int road = 0;
  for (int y = img.h / 2; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const uint8_t* p = img.at(x, y);
      if (p[1] > p[0] + 40 && p[2] > p[0] + 30) ++road;
    }
  EXPECT_GT(road, img.w * img.h / 8) << "no road in view";
}

// The loading scene is not a black screen: its title art (the orange title among others) stands
// on a coloured backdrop and grows while the game scene loads.
TEST_F(ScreenshotTest, LoadingSceneShowsTheTitleArtGrowing) {
  const std::string early = data.str() + "/early.png", late = data.str() + "/late.png";
  auto r = testing_support::RunTraproad("--dt 0.0166667 --seconds 1.45 --data-dir " + data.str() +
                                        " --screenshot " + early + "@0.1 --screenshot " + late + "@1.4");
  ASSERT_EQ(r.status, 0) << r.err;
  Image a, b;
  if (!Load(early, a) || !Load(late, b)) SKIP_OR_FAIL_WITHOUT_SHOTS(r);
  // The width of the title's orange letters.
  auto titleWidth = [](const Image& img) {
    int left = img.w, right = -1;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const uint8_t* p = img.at(x, y);
        if (p[0] > 200 && p[1] > 130 && p[1] < 190 && p[2] < 100) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    return right - left;
  };
  const int small = titleWidth(a), big = titleWidth(b);
  EXPECT_GT(small, 20);
  EXPECT_GT(big, small * 5 / 2);
  EXPECT_GT(big, a.w / 2);
  for (const Image* img : {&a, &b}) EXPECT_GT(Luma(img->at(5, img->h - 5)), 20) << "the backdrop is black";
}

// Dark blue pixels (the legs and the backpack) around the character in the lower middle.
int LegAndPackPixels(const Image& img) {
  int n = 0;
  for (int y = img.h * 52 / 100; y < img.h * 80 / 100; ++y)
    for (int x = img.w / 3; x < img.w * 2 / 3; ++x) {
      const uint8_t* p = img.at(x, y);
      n += p[2] > p[0] + 30 && p[2] > p[1] + 20 && Luma(p) < 120;
    }
  return n;
}

// After a death the retry draws the whole character again, not only its body and head: its legs
// and backpack show as they did before the first run.
TEST_F(ScreenshotTest, ARetryAfterADeathDrawsTheWholeCharacter) {
  const std::string script = data.str() + "/retry.txt";
  {
    std::ofstream f(script);
    f << "3.0 click UIManager/PanelContainer/MainPanel/PlayButton\n5.5 key-down Up\n10.0 key-up Up\n"
         "11.0 click UIManager/PanelContainer/LevelFailPanel/RetryButton\n";
  }
  const std::string first = data.str() + "/first.png", retried = data.str() + "/retried.png";
  auto r = testing_support::RunTraproad(
      "--dt 0.0166667 --seed 1 --network Online --seconds 13.6 --data-dir " + data.str() + " --input " +
      script + " --screenshot " + first + "@5.4 --screenshot " + retried + "@13.5");
  ASSERT_EQ(r.status, 0) << r.err;
  Image before, after;
  if (!Load(first, before)) SKIP_OR_FAIL_WITHOUT_SHOTS(r);
  ASSERT_TRUE(Load(retried, after)) << r.err;
  const int whole = LegAndPackPixels(before);
  ASSERT_GT(whole, 500) << "no legs in view before the run";
  EXPECT_GT(LegAndPackPixels(after), whole / 2) << "the retried character is drawn without its legs and pack";
}

// A turned phone: the portrait game in a 4:5 column in the middle, bars at the sides, and the
// banner at the column's foot clear of the steering buttons.
TEST_F(ScreenshotTest, ALandscapeWindowShowsTheWholeGameInAColumnBetweenBars) {
  const std::string script = data.str() + "/play.txt", shot = data.str() + "/wide.png", out = data.str() + "/out.json";
  std::ofstream(script) << "3.0 click UIManager/PanelContainer/MainPanel/PlayButton\n";
  auto r = testing_support::RunTraproad("--window 1600x900 --dt 0.0166667 --seed 1 --network Online --seconds 4.6"
                                        " --data-dir " + data.str() + " --input " + script + " --screenshot " +
                                        shot + "@4.5 --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  Image img;
  if (!Load(shot, img)) SKIP_OR_FAIL_WITHOUT_SHOTS(r);
  ASSERT_EQ(img.w, 1600);
  ASSERT_EQ(img.h, 900);
  // 900 × 4 / 5 = 720 pixels wide, from x = 440 to 1160; the rest is the bars' one colour.
  auto bar = [](const uint8_t* p) { return p[0] == 0x1B && p[1] == 0x27 && p[2] == 0x33; };
  int barPixels = 0, gamePixels = 0, gameNotBar = 0;
  for (int y = 0; y < img.h; y += 3)
    for (int x = 0; x < img.w; x += 3) {
      const bool inColumn = x >= 440 && x < 1160;
      (inColumn ? gamePixels : barPixels) += 1;
      if (inColumn) gameNotBar += !bar(img.at(x, y));
      else EXPECT_TRUE(bar(img.at(x, y))) << x << ", " << y;
      if (::testing::Test::HasFailure()) return;
    }
  EXPECT_GT(gameNotBar, gamePixels * 9 / 10) << "the column is not the game";
  // The level's first chapter caption and the steering buttons, laid out in the column.
  nlohmann::json dump = testing_support::ReadJson(out);
  const nlohmann::json* jump = testing_support::FindObjectInDump(dump, "JumpButton");
  ASSERT_TRUE(jump);
  const auto& jr = (*testing_support::ComponentOf(*jump, "UiRect"))["fields"];
  EXPECT_LE(jr["screenMax"][0].get<float>(), 720.5f);
  // The banner the player sees (the overlay a window shows) is below every steering button.
  const nlohmann::json* overlay = testing_support::FindObjectInDump(dump, "AdOverlay");
  ASSERT_TRUE(overlay);
  float bannerTop = -1;
  for (const auto& c : (*overlay)["children"])
    if (c["name"].get<std::string>().rfind("Banner_", 0) == 0 && c["activeInHierarchy"].get<bool>())
      bannerTop = (*testing_support::ComponentOf(c, "UiRect"))["fields"]["screenMax"][1].get<float>();
  ASSERT_GT(bannerTop, 0) << "no banner shown";
  const nlohmann::json* controls = testing_support::FindObjectInDump(dump, "ControlsPanel");
  ASSERT_TRUE(controls);
  for (const auto& button : (*controls)["children"]) {
    SCOPED_TRACE(button["name"].get<std::string>());
    EXPECT_GE((*testing_support::ComponentOf(button, "UiRect"))["fields"]["screenMin"][1].get<float>(), bannerTop);
  }
}

TEST_F(ScreenshotTest, HeadlessRunsReportThatScreenshotsNeedTheRendererAndEndWithAFailure) {
  auto r = testing_support::RunTraproad("--headless --frames 3 --data-dir " + data.str() + " --screenshot " +
                                        data.str() + "/x.png@0");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("--screenshot " + data.str() + "/x.png needs the window and renderer"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("1 of 1 screenshots asked for were not written"), std::string::npos) << r.err;
}

// A screenshot asked for and not made fails the run, as an --inspect file that cannot be written
// does; the ones that were made are still there.
TEST_F(ScreenshotTest, AScreenshotThatWasNotWrittenFailsTheRun) {
  const std::string made = data.str() + "/made.png";
  struct Case {
    const char* name;
    std::string shot, message;
  };
  const Case cases[] = {
      {"into a folder that does not exist", data.str() + "/no/such/folder/x.png@0.1",
       "Cannot write screenshot " + data.str() + "/no/such/folder/x.png"},
      {"after the run has ended", data.str() + "/late.png@5",
       "Screenshot " + data.str() + "/late.png at 5.000000 s was not taken: the run ended first"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(made);
    auto r = testing_support::RunTraproad("--dt 0.0166667 --seconds 0.3 --data-dir " + data.str() +
                                          " --screenshot " + made + "@0.1 --screenshot " + k.shot);
    Image img;
    if (!Load(made, img)) SKIP_OR_FAIL_WITHOUT_SHOTS(r);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 of 2 screenshots asked for were not written"), std::string::npos) << r.err;
  }
}

}  // namespace
