#pragma once
// Playing the game's levels headless from the main menu, as the level tests do: the chapters of
// the shipped game scene, a run with stored progress at a level, and the recorded input scripts.
// The scenarios themselves (chapters, scripts, stored progress, the engine as the program makes
// it) are the shared runner's (support/game_run.h), which the benchmarks play too.
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixture.h"
#include "support/game_run.h"

class GameManager;

namespace level_play {

extern const std::string kPlay;  // the main menu's play button

using game_run::AllLevels;
using game_run::Chapter;
using game_run::GameChapters;
using game_run::LastScriptTime;
using game_run::LevelId;
using game_run::PrintTo;
using game_run::ReadScript;

struct Run {
  std::string script;
  double seconds = 0;
  unsigned seed = 1;
  double dt = 1.0 / 60;
  std::string assets{};  // the asset folder; empty for the repository's
  std::string flags{};   // more flags for the program (e.g. --window WxH)
};

struct Outcome {
  int status = -1;
  std::string log;
  nlohmann::json dump;
  nlohmann::json prefs;
  const nlohmann::json& gm() const;
};

// An engine made as the program makes it, in this process.
class GameSceneTest : public testing_support::EngineTest {
 protected:
  // The shipped game scene loaded and its first frame run; its game manager, or null when the
  // scene did not load.
  GameManager* LoadGameScene(const eng::AppOptions& options);
  // Stores the progress at `id` in the data folder: the level the game scene then starts at.
  void StoreProgress(LevelId id);
};

// A copy of the shipped assets in a temporary folder, with one level replaced by a short road
// that ends at a wall: running into it fails the level.
class WalledGame {
 public:
  explicit WalledGame(LevelId walled);
  std::string assets() const { return (dir_.path() / "assets").string(); }

 private:
  testing_support::TempDir dir_;
};

// Runs the game headless from the main menu with the stored progress at `id`.
Outcome Play(LevelId id, const Run& run);

// The script with every jump moved by `shift` seconds, and the time of its last line.
std::string ShiftJumps(const std::string& script, double shift, double* lastTime);

// The log holds no warning and no error.
bool Clean(const std::string& log);

}  // namespace level_play
