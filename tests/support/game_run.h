#pragma once
// The game as the program starts it, for tests and benchmarks alike: the shipped chapters, the
// levels' recorded input scripts, stored progress, and an engine made as `traproad` makes one
// (the game's modules for the options, the build list of build.json). Free of the test framework,
// so benchmarks share the same scenarios.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace eng {
class Engine;
struct AppOptions;
}  // namespace eng

namespace game_run {

struct Chapter {
  std::string name;
  std::vector<std::string> levels;  // level template paths, in play order
};

// The repository's asset folder.
std::string RepoAssets();

// The chapters the game scene's game manager plays, read from an asset folder (default: the
// repository's).
std::vector<Chapter> GameChapters(const std::string& assets = "");

struct LevelId {
  int chapter = 0, level = 0;
};
// Every level of the shipped chapters, in play order.
std::vector<LevelId> AllLevels();
void PrintTo(const LevelId& id, std::ostream* os);

// The recorded script of a level (tests/levels/scripts/chapterC_levelL.txt), or with a suffix
// another script of it (chapterC_levelL_gaps.txt); empty when missing.
std::string ReadScript(LevelId id, const std::string& suffix = "");
// The time of a script's last line (0 for an empty script).
double LastScriptTime(const std::string& script);

// Stores the progress at `id` in the store of `dataDir`, as the game keeps it: the level the game
// scene then starts at. False when the store cannot be written.
bool StoreProgress(const std::string& dataDir, LevelId id);

// Registers every type of the game, once per process.
void RegisterTypesOnce();

// An engine made as the program makes it with `options`: over `assets` (default: the
// repository's) and `dataDir`, with the game's modules and the build list of build.json. The
// engine's random generator is seeded with `options.seed`, or 1 when it is 0; as with `--seed`,
// a non-zero `options.seed` also seeds the shared generator.
std::unique_ptr<eng::Engine> MakeGameEngine(const eng::AppOptions& options, const std::string& dataDir,
                                            const std::string& assets = "");

}  // namespace game_run
