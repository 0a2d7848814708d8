// The ways a running traproad program ends: the end of --seconds, and SIGTERM or SIGINT sent to
// the process, which end it as the settings screen's QUIT does, with the saves made at the end.
// The level won keeps the level after it stored whichever way the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/store.h"
#include "support/fixture.h"
#include "support/inspect.h"

using testing_support::FindComponent;
using testing_support::FindObjectInDump;
using testing_support::ReadJson;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kWinScript = std::string(TRAPROAD_TEST_DIR) + "/levels/scripts/chapter0_level0.txt";

// The program running in a child process, its stderr in a file.
class Running {
 public:
  Running(const std::vector<std::string>& args, const std::string& errFile, bool window) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (window) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // The GL driver keeps a few blocks of its own past exit; under the leak checker they would
      // turn a clean exit into a failure (the renderer's tests switch leak checks off likewise).
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    if (!freopen(errFile.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    std::string exe = TRAPROAD_BINARY;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  ~Running() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // Waits until `ready` holds (checked every 20 ms) or the program ends by itself; true when it held.
  bool WaitFor(const std::function<bool()>& ready, int limitSeconds) {
    for (int i = 0; i < limitSeconds * 50; ++i) {
      if (ready()) return true;
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The wait status once the program has ended.
  int Wait() {
    if (!reaped_) waitpid(pid_, &status_, 0);
    reaped_ = true;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// The run ended before the level's script had it won and gone on: during the win walk, and while
// the win's interstitial shows (the README's example, --seconds 16). The level after it is stored.
TEST(QuitTest, ARunEndedDuringTheWinKeepsTheLevelAfterIt) {
  for (const char* seconds : {"13.5", "16"}) {
    SCOPED_TRACE(seconds);
    TempDir dir;
    const std::string out = (dir.path() / "out.json").string();
    auto r = testing_support::RunTraproad(std::string("--headless --seconds ") + seconds + " --data-dir " + dir.str() +
                                          "/data --input " + kWinScript + " --inspect " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = ReadJson(out);
    const nlohmann::json* gm = FindComponent(dump, "GameManager");
    ASSERT_TRUE(gm);
    EXPECT_EQ((*gm)["fields"]["CurrentState"], "Win") << "the run did not end during the win";
    EXPECT_EQ((*gm)["fields"]["currentLevelIndex"], 0);
    EXPECT_FALSE(FindObjectInDump(dump, "Chapter0_Level1")) << "the next level was started";
    eng::KeyValueStore stored(dir.str() + "/data");
    EXPECT_EQ(stored.GetInt("CurrentChapter", -1), 0);
    EXPECT_EQ(stored.GetInt("CurrentLevel", -1), 1);
  }
}

// SIGTERM or SIGINT to the headless program: it ends with status 0 as after QUIT, and the level
// demo's save manager writes its record at the end ("Progress saved" after the signal's line).
TEST(QuitTest, SigtermAndSigintEndTheGameAsQuitDoes) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    TempDir dir;
    const std::string err = (dir.path() / "stderr.txt").string();
    Running game({"--headless", "--scene", "level_system_demo", "--data-dir", dir.str() + "/data"}, err, false);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.WaitFor([&] { return dir.Read("stderr.txt").find("XP") != std::string::npos; }, 60))
        << "the demo did not run: " << dir.Read("stderr.txt");
    game.Signal(signal);
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = dir.Read("stderr.txt");
    const size_t asked = log.find(signal == SIGTERM ? "SIGTERM: the game ends" : "SIGINT: the game ends");
    ASSERT_NE(asked, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_NE(log.find("Progress saved", asked), std::string::npos) << "no save at the end";
    EXPECT_TRUE(fs::exists(dir.path() / "data/levelsave.json"));
    EXPECT_EQ(log.find("[Error]"), std::string::npos);
  }
}

// In a window the win's interstitial waits for its X. SIGTERM while it shows: the program ends
// with status 0 as after QUIT, the level after the one won is stored, and no level is started.
TEST(QuitTest, SigtermWhileTheWinsAdvertisementWaitsKeepsTheLevelAfterIt) {
  TempDir dir;
  const std::string err = (dir.path() / "stderr.txt").string();
  const std::string shot = (dir.path() / "ad.png").string();
  const std::string out = (dir.path() / "out.json").string();
  // The level is won at about 13 s; the interstitial shows 1.1 s later and stays.
  Running game({"--dt", "0.0166667", "--seed", "1", "--network", "Online", "--data-dir", dir.str() + "/data",
                "--input", kWinScript, "--screenshot", shot + "@15.5", "--inspect", out},
               err, true);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.WaitFor([&] { return fs::exists(shot); }, 240)) << dir.Read("stderr.txt");
  game.Signal(SIGTERM);
  const int status = game.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 0) << dir.Read("stderr.txt");
  const nlohmann::json dump = ReadJson(out);
  const nlohmann::json* gm = FindComponent(dump, "GameManager");
  ASSERT_TRUE(gm);
  EXPECT_EQ((*gm)["fields"]["CurrentState"], "Win");
  EXPECT_EQ((*gm)["fields"]["currentLevelIndex"], 0);
  const nlohmann::json* close = FindObjectInDump(dump, "Close");
  ASSERT_TRUE(close) << "no advertisement on screen";
  EXPECT_EQ((*close)["active"], true);
  EXPECT_FALSE(FindObjectInDump(dump, "Chapter0_Level1")) << "the next level was started";
  eng::KeyValueStore stored(dir.str() + "/data");
  EXPECT_EQ(stored.GetInt("CurrentChapter", -1), 0);
  EXPECT_EQ(stored.GetInt("CurrentLevel", -1), 1);
}

}  // namespace
