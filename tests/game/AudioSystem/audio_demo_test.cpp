// The audio settings demo scene runs headless under a script: music from its playlist, a mute
// that is stored, the message box opened and confirmed, the next track.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/fixture.h"

using testing_support::RunTraproad;
using testing_support::TempDir;

namespace {

// Plays a timed script of button presses through the built program, then checks two results: the
// scene dump for live state and prefs.json for what was stored. FindComponent searches one list of
// objects depth first and returns a pointer into the dump, or null, so the dump must stay alive
// while the result is used.
const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
  for (auto& o : objects) {
    for (auto& c : o["components"])
      if (c["type"] == type) return &c;
    if (auto* f = FindComponent(o["children"], type)) return f;
  }
  return nullptr;
}

// Searches the scenes in order and stops at the first match. The unnamed int keeps this signature
// apart from the one above, which takes an object list of the same JSON type.
const nlohmann::json* FindComponent(const nlohmann::json& dump, const std::string& type, int) {
  for (auto& s : dump["scenes"])
    if (auto* c = FindComponent(s["objects"], type)) return c;
  return nullptr;
}

TEST(AudioDemoTest, TheDemoScenePlaysMutesAndShowsTheMessageBox) {
  TempDir dir;
  // Order matters: Confirm at 1.8 s needs the box that About opened at 1.0 s, and NextTrack needs
  // the playlist started at 0.2 s.
  dir.Write("demo.input",
            "0.2 click Canvas/PlayMusic\n"
            "0.6 click Canvas/MusicMute\n"
            "1.0 click Canvas/About\n"
            "1.8 click UIManager/PanelContainer/MessageBoxPanel/Box/Confirm\n"
            "2.4 click Canvas/NextTrack\n");
  const std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --scene audio_settings_demo --seconds 4 --data-dir " + dir.str() + "/data --input " +
                       (dir.path() / "demo.input").string() + " --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;

  std::ifstream f(out);
  nlohmann::json dump = nlohmann::json::parse(f);
  const nlohmann::json* music = FindComponent(dump, "MusicManager", 0);
  ASSERT_TRUE(music);
  EXPECT_EQ((*music)["fields"]["currentPlaylist"], "Demo");
  EXPECT_EQ((*music)["fields"]["currentTrack"], "Game");
  // Still playing after the mute at 0.6 s: muting takes the volume to 0 and does not stop the
  // track.
  EXPECT_EQ((*music)["fields"]["IsPlaying"], true);
  const nlohmann::json* box = FindComponent(dump, "MessageBoxPanel", 0);
  ASSERT_TRUE(box);
  EXPECT_EQ((*box)["fields"]["IsOpen"], false);

  std::ifstream p(dir.path() / "data" / "prefs.json");
  nlohmann::json prefs = nlohmann::json::parse(p);
  // The mute is stored in two halves, the flag and the zero volume, and both must be in the file.
  EXPECT_EQ(prefs["ints"]["MusicMute"], 1);
  EXPECT_EQ(prefs["floats"]["MusicVolume"], 0);
}

}  // namespace
