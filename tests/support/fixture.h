#pragma once
// Shared test helpers: temporary folders, an engine over a temporary asset root, and running
// the traproad program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace eng {
struct AppOptions;
}

namespace testing_support {

// Registers every type once and gives each test its own engine, asset root and data folder.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Re-creates the engine (e.g. after writing assets or a store file), without modules, over
  // `assetRoot` (default: the test's own asset folder).
  void MakeEngine(uint64_t seed = 1, const std::string& assetRoot = "");
  // Re-creates the engine as the program makes it with `options` (game_run::MakeGameEngine):
  // the game's modules and the build list, over `assetRoot` (default: the repository's assets).
  void MakeGameEngine(const eng::AppOptions& options, const std::string& assetRoot = "");
  // Runs n frames of dt seconds.
  void Frames(int n, float dt = 1.f / 60.f);
  std::string WriteAsset(const std::string& path, const std::string& text) { return assets.Write(path, text); }

  TempDir assets;
  TempDir data;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<eng::LogCapture> log;
};

// Runs the traproad program with arguments; returns its exit status and its stderr.
struct RunResult {
  int status = -1;
  std::string err;
};
RunResult RunTraproad(const std::string& args);

// The repository's asset folder.
inline std::string RepoAssets() { return game_run::RepoAssets(); }

}  // namespace testing_support
