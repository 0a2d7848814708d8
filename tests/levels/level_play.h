#pragma once
// Playing the game's levels headless from the main menu, as the level tests do: the chapters of
// the shipped game scene, a run with stored progress at a level, and the recorded input scripts.
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixture.h"

class GameManager;

namespace level_play {

extern const std::string kPlay;  // the main menu's play button

struct Chapter {
  std::string name;
  std::vector<std::string> levels;  // level template paths, in play order
};

// The chapters the game scene's game manager plays, read from an asset folder (default: the
// repository's).
std::vector<Chapter> GameChapters(const std::string& assets = "");

struct LevelId {
  int chapter = 0, level = 0;
};
std::vector<LevelId> AllLevels();
void PrintTo(const LevelId& id, std::ostream* os);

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

// The recorded script of a level (tests/levels/scripts/chapterC_levelL.txt), or with a suffix
// another script of it (chapterC_levelL_gaps.txt); empty when missing.
std::string ReadScript(LevelId id, const std::string& suffix = "");

// The script with every jump moved by `shift` seconds, and the time of its last line.
std::string ShiftJumps(const std::string& script, double shift, double* lastTime);

// The log holds no warning and no error.
bool Clean(const std::string& log);

}  // namespace level_play
