#include "support/fixture.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "game/Registration.h"

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    fs::path p = fs::temp_directory_path() / ("traproad-test-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& rel, const std::string& text) const {
  fs::path p = path_ / rel;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << text;
  return p.string();
}

std::string TempDir::Read(const std::string& rel) const {
  std::ifstream f(path_ / rel, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void EngineTest::SetUp() {
  static bool registered = false;
  if (!registered) {
    RegisterAllTypes();
    registered = true;
  }
  log = std::make_unique<eng::LogCapture>();
  MakeEngine();
}

void EngineTest::TearDown() {
  engine.reset();
  log.reset();
}

void EngineTest::MakeEngine(uint64_t seed) {
  engine.reset();
  eng::EngineConfig cfg;
  cfg.assetRoot = assets.str();
  cfg.dataDir = data.str();
  cfg.seed = seed;
  engine = std::make_unique<eng::Engine>(cfg);
}

void EngineTest::MakeGameEngine(const eng::AppOptions& options) {
  engine.reset();
  eng::EngineConfig cfg;
  cfg.assetRoot = RepoAssets();
  cfg.dataDir = data.str();
  cfg.seed = 1;
  engine = std::make_unique<eng::Engine>(cfg);
  AddGameModules(*engine, options);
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
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = tmp.Read("stderr.txt");
  return r;
}

std::string RepoAssets() { return std::string(TRAPROAD_TEST_DIR) + "/../assets"; }

}  // namespace testing_support
