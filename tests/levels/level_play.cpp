/*
 * Turns a level, an input script and run settings into one headless game run, and its result files
 * into an Outcome a test can check. Play stores the progress first, because the run starts from
 * it, then writes the script, builds the command line and reads the dump and preferences back.
 * GameSceneTest instead loads the game scene into its own engine.
 */
#include "levels/level_play.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameManager/GameManager.h"
#include "support/fixture.h"
#include "support/inspect.h"

namespace level_play {

using testing_support::ReadJson;

const std::string kPlay = "UIManager/PanelContainer/MainPanel/PlayButton";

// Needs a dump with a GameManager in it, so check that status is 0 first; the reference points
// into dump.
const nlohmann::json& Outcome::gm() const {
  return (*testing_support::FindComponent(dump, "GameManager"))["fields"];
}

// Nine significant digits: 1.0 / 60 becomes 0.0166666667.
static std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// A failed assertion leaves only this helper; the calling test runs on.
void GameSceneTest::StoreProgress(LevelId id) { ASSERT_TRUE(game_run::StoreProgress(data.str(), id)); }

GameManager* GameSceneTest::LoadGameScene(const eng::AppOptions& options) {
  MakeGameEngine(options);
  if (!engine->LoadSceneFileNow("scenes/game.json")) return nullptr;
  Frames(1);
  return GameManager::Instance();
}

WalledGame::WalledGame(LevelId walled) {
  namespace fs = std::filesystem;
  // The copy must precede the write: without an overwrite option it throws on a level file that
  // already exists.
  fs::copy(testing_support::RepoAssets(), dir_.path() / "assets", fs::copy_options::recursive);
  dir_.Write("assets/levels/chapter" + std::to_string(walled.chapter) + "_level" + std::to_string(walled.level) +
                 ".json",
             R"({
  "name": "Level",
  "children": [
    {"name": "Ground", "layer": 0, "position": [0, -0.5, 10], "scale": [6, 1, 40],
     "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/ground.json"]},
                    {"type": "BoxCollider"}]},
    {"name": "Wall", "layer": 9, "position": [0, 1, 3], "scale": [6, 2, 0.5],
     "components": [{"type": "MeshRenderer", "mesh": "builtin:box", "materials": ["materials/ground.json"]},
                    {"type": "BoxCollider"}]}
  ]
})");
}

Outcome Play(LevelId id, const Run& run) {
  testing_support::TempDir dir;
  // The returned status is then the default -1, and the log is empty.
  if (!game_run::StoreProgress(dir.str() + "/data", id)) return {};
  dir.Write("input.txt", run.script);
  const std::string out = (dir.path() / "out.json").string();
  std::string args = "--headless --network Online --seed " + std::to_string(run.seed) + " --seconds " +
                     Number(run.seconds) + " --dt " + Number(run.dt) + " --data-dir " + dir.str() +
                     "/data --input " + dir.str() + "/input.txt --inspect " + out;
  if (!run.assets.empty()) args += " --assets " + run.assets;
  if (!run.flags.empty()) args += " " + run.flags;
  auto r = testing_support::RunTraproad(args);
  Outcome o;
  o.status = r.status;
  o.log = r.err;
  if (r.status == 0) {
    o.dump = ReadJson(out);
    o.prefs = ReadJson(dir.str() + "/data/prefs.json");
  }
  return o;
}

std::string ShiftJumps(const std::string& script, double shift, double* lastTime) {
  std::istringstream in(script);
  std::ostringstream out;
  std::string line;
  *lastTime = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double t = 0;
    std::string verb, arg;
    // Lines that don't start with a time and a verb pass through unchanged and don't count towards
    // lastTime.
    if (!(words >> t >> verb)) {
      out << line << "\n";
      continue;
    }
    std::getline(words >> std::ws, arg);
    // With a shift of -0.05, a jump at 7.2 moves to 7.15; lines keep their order even if their
    // times cross.
    if (verb == "key-press" && arg == "Space") t += shift;
    *lastTime = std::max(*lastTime, t);
    out << Number(t) << " " << verb << " " << arg << "\n";
  }
  return out.str();
}

bool Clean(const std::string& log) {
  return log.find("[Warning]") == std::string::npos && log.find("[Error]") == std::string::npos;
}

}  // namespace level_play
