#pragma once
// Shared test helpers: temporary folders, an engine over a temporary asset root, and running
// the traproad program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {
struct AppOptions;
}

namespace testing_support {

// A fresh folder under the system temp folder, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes a file (creating folders) and returns its full path.
  std::string Write(const std::string& relative, const std::string& text) const;
  std::string Read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// Registers every type once and gives each test its own engine, asset root and data folder.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Re-creates the engine (e.g. after writing assets or a store file).
  void MakeEngine(uint64_t seed = 1);
  // Re-creates the engine over the repository's own assets with the game's modules, as the
  // program makes it with `options`.
  void MakeGameEngine(const eng::AppOptions& options);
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
std::string RepoAssets();

}  // namespace testing_support
