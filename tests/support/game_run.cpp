/*
 * Turns files on disk into the parts of a game run: levels listed from the scene JSON, recorded
 * scripts as text, progress in a key-value store, and an engine set up over an asset folder. A
 * LevelId holds zero-based positions in the list GameChapters returns, and the same two numbers
 * name the script file and go into the store. Reordering chapters or levels in the assets
 * therefore changes which script and progress belong to a level.
 */
#include "support/game_run.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/data/store.h"
#include "engine/math/random.h"
#include "game/Registration.h"
#include "support/inspect.h"

namespace game_run {

std::string RepoAssets() { return std::string(TRAPROAD_TEST_DIR) + "/../assets"; }

std::vector<Chapter> GameChapters(const std::string& assetsGiven) {
  const std::string assets = assetsGiven.empty() ? RepoAssets() : assetsGiven;
  nlohmann::json scene = testing_support::ReadJson(assets + "/scenes/game.json");
  std::vector<Chapter> out;
  // Only the scene's top-level objects are looked at, not their children. The JSON is not const,
  // so a missing key reads as null and its loop runs zero times.
  for (auto& o : scene["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "GameManager")
        for (auto& path : c["chapters"]) {
          nlohmann::json rec = testing_support::ReadJson(assets + "/" + path.get<std::string>());
          out.push_back({rec["chapterName"], rec["levelTemplates"].get<std::vector<std::string>>()});
        }
  return out;
}

std::vector<LevelId> AllLevels() {
  std::vector<LevelId> out;
  auto chapters = GameChapters();
  // Two chapters with 2 and 1 levels give {0,0}, {0,1}, {1,0}; a chapter without levels adds
  // nothing.
  for (int c = 0; c < static_cast<int>(chapters.size()); ++c)
    for (int l = 0; l < static_cast<int>(chapters[c].levels.size()); ++l) out.push_back({c, l});
  return out;
}

void PrintTo(const LevelId& id, std::ostream* os) { *os << "chapter " << id.chapter << " level " << id.level; }

std::string ReadScript(LevelId id, const std::string& suffix) {
  std::ifstream f(std::string(TRAPROAD_TEST_DIR) + "/levels/scripts/chapter" + std::to_string(id.chapter) +
                  "_level" + std::to_string(id.level) + suffix + ".txt");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

double LastScriptTime(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  double last = 0;
  while (std::getline(in, line)) {
    double t = 0;
    // A line that does not start with a number is skipped, and the largest time wins whatever the
    // order: lines starting 0.5, 2.25 and 1 give 2.25.
    if (std::istringstream(line) >> t) last = std::max(last, t);
  }
  return last;
}

bool StoreProgress(const std::string& dataDir, LevelId id) {
  eng::KeyValueStore store(dataDir);
  store.SetInt("CurrentChapter", id.chapter);
  store.SetInt("CurrentLevel", id.level);
  return store.Save();
}

void RegisterTypesOnce() {
  static bool registered = false;
  if (!registered) {
    RegisterAllTypes();
    registered = true;
  }
}

std::unique_ptr<eng::Engine> MakeGameEngine(const eng::AppOptions& options, const std::string& dataDir,
                                            const std::string& assets) {
  RegisterTypesOnce();
  eng::EngineConfig cfg;
  cfg.assetRoot = assets.empty() ? RepoAssets() : assets;
  cfg.dataDir = dataDir;
  cfg.seed = options.seed ? options.seed : 1;
  auto engine = std::make_unique<eng::Engine>(cfg);
  // Comes before the modules are added, so any draw from the shared generator while they are set
  // up already follows the seed.
  if (options.seed) eng::Random::Shared().Seed(options.seed);
  AddGameModules(*engine, options);
  engine->SetBuildScenes(eng::ReadBuildList(engine->assets()));
  return engine;
}

}  // namespace game_run
