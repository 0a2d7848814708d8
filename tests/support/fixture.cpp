/*
 * Keeps one engine at a time over the test's data folder, and runs the program through the shell
 * with its stderr sent to a temporary file.
 */
#include "support/fixture.h"

#include <sys/wait.h>

#include <cstdlib>

namespace testing_support {

void EngineTest::SetUp() {
  game_run::RegisterTypesOnce();
  log = std::make_unique<eng::LogCapture>();
  MakeEngine();
}

void EngineTest::TearDown() {
  // Goes before the capture, so anything logged while the engine is destroyed is still caught.
  engine.reset();
  log.reset();
}

void EngineTest::MakeEngine(uint64_t seed, const std::string& assetRoot) {
  // Assignment alone would build the new engine while the old one was still alive.
  engine.reset();
  eng::EngineConfig cfg;
  cfg.assetRoot = assetRoot.empty() ? assets.str() : assetRoot;
  cfg.dataDir = data.str();
  cfg.seed = seed;
  engine = std::make_unique<eng::Engine>(cfg);
}

void EngineTest::MakeGameEngine(const eng::AppOptions& options, const std::string& assetRoot) {
  engine.reset();
  engine = game_run::MakeGameEngine(options, data.str(), assetRoot);
}

void EngineTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine->Step(dt);
}

RunResult RunTraproad(const std::string& args) {
  TempDir tmp;
  std::string errFile = (tmp.path() / "stderr.txt").string();
  std::string cmd = std::string(TRAPROAD_BINARY) + " " + args + " 2>" + errFile;
  int raw = std::system(cmd.c_str());
  RunResult r;
  // Exit code 3 arrives as 768 and becomes 3; a shell ended by a signal, or never started, gives
  // -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = tmp.Read("stderr.txt");
  return r;
}

}  // namespace testing_support
