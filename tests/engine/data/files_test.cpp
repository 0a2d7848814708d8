// Replacing a stored file whole: links planted beside it, two writers at once, and what writers
// that died leave behind.
#include "engine/data/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.path() / "data");
    tmp_.Write("victim", "not yours");
  }
  std::string ReadAll(const fs::path& p) { return tmp_.Read(fs::relative(p, tmp_.path()).string()); }
  testing_support::TempDir tmp_;
  const fs::path& dir_ = tmp_.path();
};

TEST_F(FilesTest, ALinkPlantedBesideOrAtTheFileIsNeverFollowed) {
  const fs::path file = dir_ / "data" / "prefs.json";
  // At the old fixed temporary name, and at the file itself.
  fs::create_symlink(dir_ / "victim", dir_ / "data" / "prefs.json.tmp");
  fs::create_symlink(dir_ / "victim", file);
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(file.string(), "new text", &error)) << error;
  EXPECT_EQ(ReadAll(dir_ / "victim"), "not yours");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(ReadAll(file), "new text");
  EXPECT_EQ(Names(dir_ / "data"), (std::vector<std::string>{"prefs.json", "prefs.json.tmp"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "data" / "prefs.json.tmp"));  // not ours: left alone
}

// Two programs sharing one data folder save the same file at once: neither save fails, and the
// file always holds one writer's whole text.
TEST_F(FilesTest, TwoWritersOfOneFileNeitherFailNorMix) {
  const fs::path file = dir_ / "data" / "prefs.json";
  const std::string texts[] = {std::string(20000, 'a'), std::string(30000, 'b')};
  std::vector<pid_t> children;
  for (const std::string& text : texts) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < 300; ++i) {
        std::string error;
        failures += !WriteFileAtomic(file.string(), text, &error);
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed";
  }
  const std::string now = ReadAll(file);
  EXPECT_TRUE(now == texts[0] || now == texts[1]) << now.size();
  EXPECT_EQ(Names(dir_ / "data"), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(FilesTest, TemporaryFilesOfWritersThatDiedAreRemovedOthersKept) {
  const fs::path file = dir_ / "data" / "levelsave.json";
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string prefix = TemporaryPrefix(file.string());
  EXPECT_EQ(prefix, file.string() + ".tmp-");
  const std::string deadOnes = prefix + std::to_string(dead) + "-3-5f";
  const std::string live = prefix + std::to_string(getppid()) + "-1-9a";  // a writer that still runs
  const std::string odd = prefix + "notes";
  for (const std::string& p : {deadOnes, live, odd}) tmp_.Write(fs::relative(p, dir_).string(), "half a record");
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(file.string(), "{}", &error)) << error;
  EXPECT_FALSE(fs::exists(deadOnes));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_EQ(ReadAll(file), "{}");
}

}  // namespace
}  // namespace eng
