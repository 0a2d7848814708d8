/*
 * Exercises KeyValueStore against real files: each fixture test works in its own folder, drives a
 * store there, then checks the result through a second store, the raw text of prefs.json or the
 * captured log. The tests go from exact round trips and the text format, through damaged files
 * that are moved aside or partly loaded, to saves that fail, are skipped as needless, or are
 * killed midway. Loading happens in the constructor, so a log capture must exist before the store
 * to see its complaints. The last tests need no fixture and cover the default data folder and the
 * local date texts.
 */
#include "engine/data/store.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/format.h"
#include "support/kill.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so texts can be compared exactly. A file that cannot be
// opened gives an empty string, not a failure.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on. The parent folder must exist already, because an ofstream does not create it.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Lists what was moved aside, judged by name alone, so a directory with such a name counts too. A
// missing folder gives an empty list, since directory_iterator would throw on it. The result is
// sorted because iteration order is unspecified.
std::vector<fs::path> BadFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("prefs.json.bad-", 0) == 0) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Gives the raw bits of a float, so that 0.0f and -0.0f, which compare equal with ==, are told
// apart.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Gives each test a folder named after the process id and the test, so tests running side by side
// do not share files. SetUp clears what an earlier run left but does not create the folder: a test
// that writes files by hand must call create_directories first, while one that only saves relies
// on the store to do it.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("store_test_" + std::to_string(getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path prefs() const { return dir_ / "prefs.json"; }
  fs::path dir_;
};

TEST_F(StoreTest, ValuesRoundTripExactlyThroughTheFile) {
  // Values at the edges of float: both zeros, the largest and smallest normal numbers, the
  // smallest denormal (1e-45f) and fractions with no exact decimal form.
  const float floats[] = {0.1f,   -0.0f, 0.0f,        1.0f / 3.0f, FLT_MAX, -FLT_MAX, FLT_MIN,
                          1e-45f, 1e20f, 16777217.0f, 123456.789f, 2.5f,    -7.0f,    3.4028e38f};
  // The text with a NUL inside is built with its length, 3 + 1 + 6 = 10, because the constructor
  // without a length would stop at the NUL and the test would only see "nul".
  const std::string strings[] = {"",
                                 "plain",
                                 "quote\" back\\ slash",
                                 "tab\tnew\nline\x01",
                                 std::string("nul\0inside", 10),
                                 "\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x97"};
  {
    // The inner scope ends this store before the next one is built, so the values read below can
    // only have come from the file.
    KeyValueStore store(dir_.string());  // the directory does not exist yet
    EXPECT_EQ(store.path(), (dir_ / "prefs.json").string());
    for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat(eng::Format("f{0}", i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i) store.SetString(eng::Format("s{0}", i), strings[i]);
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    // A key mixing UTF-8, a slash, a tilde, a space and quotes must survive as plain text, with no
    // character treated as a path or left unescaped.
    store.SetInt("k\xC3\xA9y/with~odd \"chars\"", 5);
    ASSERT_TRUE(store.Save());
  }
  LogCapture log;
  KeyValueStore store(dir_.string());
  EXPECT_EQ(log.lines().size(), 0u);
  for (size_t i = 0; i < std::size(floats); ++i) {
    // The fallback 99.0f is not among the tested values, so a key lost from the file cannot pass
    // as a value that was read.
    EXPECT_EQ(Bits(store.GetFloat(eng::Format("f{0}", i), 99.0f)), Bits(floats[i])) << floats[i];
  }
  for (size_t i = 0; i < std::size(strings); ++i)
    EXPECT_EQ(store.GetString(eng::Format("s{0}", i)), strings[i]);
  EXPECT_EQ(store.GetInt("min"), INT_MIN);
  EXPECT_EQ(store.GetInt("max"), INT_MAX);
  EXPECT_EQ(store.GetInt("k\xC3\xA9y/with~odd \"chars\""), 5);
}

TEST_F(StoreTest, WritesTheDocumentedFormat) {
  // Keys go in out of order and the types are mixed; the text must group them by type and sort
  // them within each section. It also shows that a float is written in short form (0.1) and that
  // -0.0 keeps its sign.
  KeyValueStore::Map values;
  values["zeta"] = 3;
  values["alpha"] = -1;
  values["vol"] = 0.1f;
  values["neg0"] = -0.0f;
  values["big"] = 1e20f;
  values["name"] = std::string("Ann \"A\"");
  EXPECT_EQ(KeyValueStore::ToText(values),
            "{\n"
            "  \"version\": 1,\n"
            "  \"ints\": {\n"
            "    \"alpha\": -1,\n"
            "    \"zeta\": 3\n"
            "  },\n"
            "  \"floats\": {\n"
            "    \"big\": 1e+20,\n"
            "    \"neg0\": -0.0,\n"
            "    \"vol\": 0.1\n"
            "  },\n"
            "  \"strings\": {\n"
            "    \"name\": \"Ann \\\"A\\\"\"\n"
            "  }\n"
            "}\n");
  // With no values the version and all three sections are still written, the sections as empty
  // objects.
  EXPECT_EQ(KeyValueStore::ToText({}),
            "{\n  \"version\": 1,\n  \"ints\": {},\n  \"floats\": {},\n  \"strings\": {}\n}\n");
}

// Setting a key with another type replaces the old value, so the map never holds "k" twice.
// Reading it as a type it does not have returns the caller's fallback without conversion: after
// SetInt("k", 7), GetFloat gives -1.0f, not 7.0f. None of this is logged, as the last check shows.
TEST_F(StoreTest, OneKeyHoldsOneValueOfOneType) {
  LogCapture log;
  KeyValueStore store(dir_.string());
  store.SetInt("k", 7);
  EXPECT_EQ(store.GetInt("k", -1), 7);
  EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("k", "def"), "def");
  store.SetFloat("k", 2.5f);
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetFloat("k", -1.0f), 2.5f);
  store.SetString("k", "s");
  EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("k"), "s");
  EXPECT_EQ(store.values().size(), 1u);
  EXPECT_TRUE(store.HasKey("k"));
  store.DeleteKey("k");
  EXPECT_FALSE(store.HasKey("k"));
  EXPECT_EQ(store.GetString("k", "gone"), "gone");
  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(StoreTest, RefusesValuesThatCannotBeStoredFaithfully) {
  LogCapture log;
  KeyValueStore store(dir_.string());
  // A good value goes in first, so the checks show that a refused set leaves the earlier value in
  // place and does not erase it.
  store.SetFloat("f", 1.5f);
  store.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  store.SetFloat("f", std::numeric_limits<float>::infinity());
  store.SetFloat("f", -std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetFloat("f"), 1.5f);
  store.SetString("s", "ok");
  store.SetString("s", "bad \xFF");
  EXPECT_EQ(store.GetString("s"), "ok");
  // The bytes C0 80 are an overlong encoding, which UTF-8 forbids. Keys are held to the same rule
  // as string values.
  store.SetInt("bad key \xC0\x80", 1);
  EXPECT_EQ(store.values().size(), 2u);
  // One warning for each refused call: NaN, both infinities, the bad string and the bad key.
  EXPECT_EQ(log.Count(LogLevel::Warning), 5);
  EXPECT_TRUE(log.Contains("NaN"));
}

struct CorruptCase {
  const char* name;
  // A std::string and not a char pointer, because the binary case starts with a NUL byte.
  std::string text;
  std::string mention;  // the error must name this position or field
};

TEST_F(StoreTest, CorruptFileIsMovedAsideWithOneErrorAndStoreStartsEmpty) {
  const CorruptCase cases[] = {
      {"empty", "", "prefs.json:1:1:"},
      {"not json", "hello", "prefs.json:1:1:"},
      {"truncated", "{\"version\":1,\"ints\":{\"a\":1", "prefs.json:1:27:"},
      {"trailing comma", "{\"version\":1,\n\"ints\":{\"a\":1,}}", "prefs.json:2:15:"},
      {"array root", "[1,2]", "JSON object"},
      {"no version", "{\"ints\":{\"a\":1}}", "\"version\" is missing"},
      {"future version", "{\"version\":2,\"ints\":{\"a\":1}}", "prefs.json:1:2: unsupported \"version\" 2"},
      {"section not object", "{\"version\":1,\n  \"floats\":[1]}",
       "prefs.json:2:3: \"floats\" must be an object"},
      {"binary", std::string("\x00\xFF\xFE{", 4), "prefs.json:1:1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting each case from an empty folder matters for the name check below: two cases can run
    // within one second, and a name already taken would force the store to pick another than the
    // plain time stamp.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteAll(prefs(), c.text);
    LogCapture log;
    KeyValueStore store(dir_.string());
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(store.GetInt("a", 42), 42);
    // Exactly one line per bad file, naming the original path, the problem and where the file
    // went, so the user can find the moved contents from the log alone.
    ASSERT_EQ(log.lines().size(), 1u);
    const LogLine& line = log.lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_NE(line.text.find(prefs().string()), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.mention), std::string::npos) << line.text;
    EXPECT_FALSE(fs::exists(prefs()));
    const auto bad = BadFiles(dir_);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(line.text.find(bad[0].string()), std::string::npos) << line.text;
    EXPECT_EQ(ReadAll(bad[0]), c.text);
    EXPECT_TRUE(std::regex_match(bad[0].filename().string(), std::regex(R"(prefs\.json\.bad-\d{8}-\d{6})")))
        << bad[0];

    // Saving afterwards writes a fresh file and leaves the bad one alone.
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadAll(bad[0]), c.text);
    // Read through a fresh store, which shows that the new file loads normally.
    EXPECT_EQ(KeyValueStore(dir_.string()).GetInt("a"), 1);
  }
}

TEST_F(StoreTest, UnreadableFileIsMovedAsideToo) {
  fs::create_directories(prefs());  // a directory where the file should be
  LogCapture log;
  KeyValueStore store(dir_.string());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find(prefs().string() + ": cannot read file"), std::string::npos)
      << log.lines()[0].text;
  // The directory itself was renamed, which frees the name prefs.json and lets the save below
  // succeed.
  EXPECT_EQ(BadFiles(dir_).size(), 1u);
  EXPECT_TRUE(store.Save());
}

TEST_F(StoreTest, MovingAsideNeverReplacesAnEarlierBadFile) {
  fs::create_directories(dir_);
  // Occupy the names this second and the next would get, so the store must pick a new one.
  std::vector<fs::path> occupied;
  // Two seconds are covered because the clock may tick between writing these files and building
  // the first store.
  for (int offset = 0; offset <= 1; ++offset) {
    std::time_t t = std::time(nullptr) + offset;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const fs::path p = dir_ / (std::string("prefs.json.bad-") + stamp);
    WriteAll(p, "earlier " + std::to_string(offset));
    occupied.push_back(p);
  }
  for (int round = 0; round < 3; ++round) {
    WriteAll(prefs(), "bad " + std::to_string(round));
    LogCapture log;
    KeyValueStore store(dir_.string());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
  EXPECT_EQ(ReadAll(occupied[0]), "earlier 0");
  EXPECT_EQ(ReadAll(occupied[1]), "earlier 1");
  const auto bad = BadFiles(dir_);
  // The two files placed here plus one from each of the three rounds. A smaller number would mean
  // that one bad file had replaced another.
  ASSERT_EQ(bad.size(), 5u);
  std::multiset<std::string> contents;
  for (const auto& p : bad) contents.insert(ReadAll(p));
  // Compared as a multiset because the test does not fix which names the store picks when the
  // plain one is taken, only that every content survives.
  EXPECT_EQ(contents, (std::multiset<std::string>{"earlier 0", "earlier 1", "bad 0", "bad 1", "bad 2"}));
}

TEST_F(StoreTest, BadEntriesAreSkippedOneErrorEachAndTheRestLoads) {
  fs::create_directories(dir_);
  const std::string text =
      "{\"version\": 1,\n"
      " \"ints\": {\"a\": 1.5, \"b\": 2, \"c\": 3000000000, \"d\": \"x\"},\n"
      " \"floats\": {\"b\": 1, \"f\": 1e39, \"g\": 2, \"h\": -3.25},\n"
      " \"strings\": {\"s\": 5, \"t\": \"ok\"},\n"
      " \"extra\": true}\n";
  WriteAll(prefs(), text);
  LogCapture log;
  KeyValueStore store(dir_.string());
  EXPECT_EQ(store.GetInt("b"), 2);
  EXPECT_EQ(store.GetFloat("g"), 2.0f);
  EXPECT_EQ(store.GetFloat("h"), -3.25f);
  EXPECT_EQ(store.GetString("t"), "ok");
  // The four are "b" from the ints, "g" and "h" from the floats and "t" from the strings. The
  // float "b" does not replace the int that already has the key.
  EXPECT_EQ(store.values().size(), 4u);
  EXPECT_EQ(log.Count(LogLevel::Error), 6);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  const std::string p = prefs().string();
  EXPECT_TRUE(log.Contains(p + ":2:11: skipped \"ints\" entry \"a\": expected an integer"));
  EXPECT_TRUE(log.Contains(p + ":2:29: skipped \"ints\" entry \"c\": integer out of 32-bit range"));
  EXPECT_TRUE(log.Contains(p + ":2:46: skipped \"ints\" entry \"d\""));
  EXPECT_TRUE(log.Contains(p + ":3:13: skipped \"floats\" entry \"b\": the key is already in \"ints\""));
  EXPECT_TRUE(log.Contains(p + ":3:21: skipped \"floats\" entry \"f\": number out of float range"));
  EXPECT_TRUE(log.Contains(p + ":4:14: skipped \"strings\" entry \"s\": expected a string"));
  EXPECT_TRUE(log.Contains(p + ":5:2: ignoring unknown member \"extra\""));
  // The file stays where it is; nothing was moved aside.
  EXPECT_EQ(ReadAll(prefs()), text);
  EXPECT_TRUE(BadFiles(dir_).empty());
}

TEST_F(StoreTest, SaveFailureReturnsFalseAndNamesTheFile) {
  fs::create_directories(dir_);
  WriteAll(dir_ / "file", "x");
  const fs::path inner = dir_ / "file" / "sub";  // a directory below a regular file cannot exist
  LogCapture log;
  KeyValueStore store(inner.string());
  store.SetInt("a", 1);
  EXPECT_FALSE(store.Save());
  // Counted after both the construction and the save, so this also shows that opening a store on
  // an impossible path logs no error of its own.
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains((inner / "prefs.json").string()));
}

TEST_F(StoreTest, ARepeatingSaveFailureIsLoggedOnceThenWhenItChangesAndWhenItEnds) {
  fs::create_directories(dir_);
  WriteAll(dir_ / "file", "x");
  const fs::path inner = dir_ / "file" / "sub";  // below a regular file: the folder cannot be made
  const std::string path = (inner / "prefs.json").string();
  LogCapture log;
  KeyValueStore store(inner.string());
  store.SetInt("a", 1);
  // Every call still returns false; only the logging is held back, to the first line.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(store.Save());
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  const std::string first = log.lines()[0].text;
  EXPECT_EQ(first.rfind("Preferences not saved to " + path + ": cannot create the folder", 0), 0u) << first;
  // Another cause: a folder where the file goes.
  fs::remove(dir_ / "file");
  // First the regular file had to go, so that "file" can be a folder. Now the folder can be made,
  // but a file cannot be renamed onto a directory, so the save fails at a later step and with
  // another message.
  fs::create_directories(inner / "prefs.json" / "x");
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(store.Save());
  ASSERT_EQ(log.Count(LogLevel::Error), 2);
  const std::string second = log.lines()[1].text;
  EXPECT_EQ(second.rfind("Preferences not saved to " + path + ": cannot rename " + path + ".tmp-* to " + path, 0), 0u)
      << second;
  // Of the 100 earlier failures one was logged when it happened, which leaves 99 to be mentioned
  // when the cause changes.
  EXPECT_NE(second.find("(99 more saves failed before: " + first + ")"), std::string::npos) << second;
  // It ends: one line with the count of the saves that failed since the last success.
  fs::remove_all(inner / "prefs.json");
  EXPECT_TRUE(store.Save());
  // A second success adds no line: the recovery is told once, with 100 + 50 = 150 failed saves.
  EXPECT_TRUE(store.Save());
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[2].level, LogLevel::Info);
  EXPECT_EQ(log.lines()[2].text.rfind("Preferences saved to " + path + " again, after 150 failed saves (the last: ", 0), 0u)
      << log.lines()[2].text;
  // A later failure is news again.
  fs::remove(inner / "prefs.json");
  fs::create_directories(inner / "prefs.json" / "x");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST_F(StoreTest, SaveCreatesMissingDirectoriesAndLeavesNoTemporaryFile) {
  const fs::path deep = dir_ / "a" / "b" / "c";
  // The trailing slash must not end up doubled in path().
  KeyValueStore store(deep.string() + "/");
  EXPECT_EQ(store.path(), (deep / "prefs.json").string());
  store.SetString("x", "y");
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(fs::exists(deep / "prefs.json"));
  for (const auto& e : fs::directory_iterator(deep)) EXPECT_EQ(e.path().filename(), "prefs.json");
  store.DeleteAll();
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(KeyValueStore(deep.string()).HasKey("x"));
}

// Which file prefs.json is and when it was last written: a rewrite always renames a new file in.
struct Stamp {
  ino_t inode = 0;
  time_t seconds = 0;
  long nanoseconds = 0;
  // Compares all three fields and also provides the != used by the tests. The times help where a
  // removed file's inode number is given to its successor.
  bool operator==(const Stamp&) const = default;
};
Stamp StampOf(const fs::path& p) {
  // Zeroed first, so a failed stat reports a test failure and returns an empty stamp, not random
  // values.
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Saving contents the file already holds writes nothing; any change, by this store or by anyone
// to the file itself, is written.
TEST_F(StoreTest, SaveWritesOnlyWhatTheFileDoesNotHoldAlready) {
  KeyValueStore store(dir_.string());
  store.SetInt("a", 1);
  store.SetString("s", "x");
  ASSERT_TRUE(store.Save());
  Stamp stamp = StampOf(prefs());
  struct Step {
    const char* what;
    std::function<void()> change;
    bool written;
  };
  // The steps run in order on one store and build on each other. After "a value changed" the store
  // holds a = 3; when another store then writes 99 to the file, the next save must notice and put
  // 3 back, although nothing changed in this store.
  const Step steps[] = {
      {"nothing changed", [] {}, false},
      {"the same value set again", [&] { store.SetInt("a", 1); }, false},
      {"a value changed and changed back", [&] { store.SetInt("a", 2); store.SetInt("a", 1); }, false},
      {"a value changed", [&] { store.SetInt("a", 3); }, true},
      {"a key deleted", [&] { store.DeleteKey("s"); }, true},
      {"the file replaced by another store",
       [&] {
         KeyValueStore other(dir_.string());
         other.SetInt("a", 99);
         ASSERT_TRUE(other.Save());
       },
       true},
      {"the file edited in place", [&] { std::ofstream(prefs(), std::ios::app) << " "; }, true},
      // A time past what nanoseconds since 1970 can count in 64 bits (the year 2262).
      {"the file's time set centuries ahead",
       [&] {
         // The two entries are the access and the modification time. In nanoseconds 12000000000 s
         // is 1.2e19, above the 64-bit signed limit of about 9.22e18, so a file time squeezed into
         // such a count would overflow.
         const timespec times[2] = {{12000000000, 0}, {12000000000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, prefs().c_str(), times, 0), 0);
       },
       true},
      {"the file removed", [&] { fs::remove(prefs()); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Taken before the save, as the text the file must hold afterwards whether or not it was
    // written.
    const std::string before = KeyValueStore::ToText(store.values());
    ASSERT_TRUE(store.Save());
    const Stamp now = StampOf(prefs());
    EXPECT_EQ(now != stamp, step.written);
    EXPECT_EQ(ReadAll(prefs()), before);
    EXPECT_EQ(KeyValueStore(dir_.string()).values(), store.values());
    // Each step is measured against the file the previous one left.
    stamp = now;
  }
}

// A store read from a file holding exactly what it would write leaves that file alone; one read
// from other text (hand-edited, or with entries it skipped) writes its own text on the next save.
TEST_F(StoreTest, AStoreReadFromTheFileRewritesItOnlyWhenItsTextDiffers) {
  fs::create_directories(dir_);
  KeyValueStore::Map values{{"a", 1}, {"f", 0.5f}, {"s", std::string("x")}};
  const std::string canonical = KeyValueStore::ToText(values);
  const struct {
    const char* what;
    std::string text;
    bool written;
  } cases[] = {
      {"its own text", canonical, false},
      {"compact text", R"({"version":1,"ints":{"a":1},"floats":{"f":0.5},"strings":{"s":"x"}})", true},
      {"a skipped entry", R"({"version":1,"ints":{"a":1,"b":1.5},"floats":{"f":0.5},"strings":{"s":"x"}})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(prefs(), c.text);
    const Stamp stamp = StampOf(prefs());
    LogCapture log;
    KeyValueStore store(dir_.string());
    // All three texts load to the same values, so only the difference in text can decide whether
    // the save writes. In the last case "b" is dropped because 1.5 is not an integer.
    ASSERT_EQ(store.values(), values);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(StampOf(prefs()) != stamp, c.written);
    EXPECT_EQ(ReadAll(prefs()), canonical);
  }
}

// The state a generation `g` writes; every key depends on g so a torn file cannot pass as complete.
void WriteGeneration(KeyValueStore& store, int g) {
  store.SetInt("gen", g);
  store.SetFloat("half", static_cast<float>(g) * 0.5f);
  for (int i = 0; i < 100; ++i) store.SetInt(eng::Format("k{0}", i), g + i);
  // The letter repeats every 26 generations (1 and 27 both give 'b'), so the number at the end
  // keeps such texts apart.
  store.SetString("text", std::string(3000, static_cast<char>('a' + g % 26)) + std::to_string(g));
}

// Returns the generation `values` hold, or -1 if they are not exactly one generation's state.
int GenerationOf(const KeyValueStore::Map& values) {
  auto gen = values.find("gen");
  if (gen == values.end() || !std::holds_alternative<int>(gen->second)) return -1;
  const int g = std::get<int>(gen->second);
  // Rebuilds the whole expected map, so a missing, extra or stale key gives -1. It must mirror
  // WriteGeneration: a key added there has to be added here too.
  KeyValueStore::Map expected;
  expected["gen"] = g;
  expected["half"] = static_cast<float>(g) * 0.5f;
  for (int i = 0; i < 100; ++i) expected[eng::Format("k{0}", i)] = g + i;
  expected["text"] = std::string(3000, static_cast<char>('a' + g % 26)) + std::to_string(g);
  return values == expected ? g : -1;
}

TEST_F(StoreTest, KillDuringSaveAlwaysLeavesACompleteOldOrNewFile) {
  {
    KeyValueStore store(dir_.string());
    WriteGeneration(store, 0);
    ASSERT_TRUE(store.Save());
  }
  // The fixed seed repeats the same random draws in each run, though the exact moment of a kill
  // still depends on scheduling.
  std::mt19937 rng(12345);
  int lastGen = 0;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const std::string failure = testing_support::KillWhileWorking(rng, [&](const std::function<void()>& ready) {
      KeyValueStore store(dir_.string());
      // Each worker goes on from the generation it finds. If the file holds 4, it saves 5 before
      // it calls ready, and a kill during the save of 8 must leave 7 or 8.
      int g = GenerationOf(store.values());
      // _exit ends the process at once, without running the test program's exit handlers. The
      // codes differ so that an incomplete starting state (3) can be told from a failed save (2).
      if (g < 0) _exit(3);
      while (true) {
        WriteGeneration(store, ++g);
        if (!store.Save()) _exit(2);
        ready();  // after the first completed save, the parent picks its moment
      }
    });
    ASSERT_EQ(failure, "") << "iteration " << iteration;

    const std::string text = ReadAll(prefs());
    // Parsed directly and not through a store, which would move a damaged file aside; this way the
    // error text is at hand for the message.
    const auto parsed = KeyValueStore::ParseText(text, prefs().string());
    ASSERT_TRUE(parsed.ok) << "iteration " << iteration << ": " << parsed.error;
    ASSERT_TRUE(parsed.entryErrors.empty());
    const int g = GenerationOf(parsed.values);
    // Strictly greater, because at least one save was completed before the kill. An equal number
    // would mean that a finished save was lost, and -1 that the state is mixed.
    ASSERT_GT(g, lastGen) << "iteration " << iteration << ": torn or stale state";
    lastGen = g;
  }
  EXPECT_TRUE(BadFiles(dir_).empty());
}

TEST(StorePaths, DefaultDataDirFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned. From here on the
  // old pointers serve only to tell whether a variable was set.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(DefaultDataDir(), "/data/xdg/traproad");
  // A relative XDG_DATA_HOME is passed over and the folder under HOME is used, just as when the
  // variable is unset.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(DefaultDataDir(), "/home/ann/.local/share/traproad");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/bob/", 1);
  EXPECT_EQ(DefaultDataDir(), "/home/bob/.local/share/traproad");
  // A variable that was unset is unset again, not set to an empty text. The checks above are
  // EXPECTs, which do not return on failure, so the environment is restored even then.
  oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

TEST(StorePaths, LocalDateTexts) {
  // Only the shape is checked, since the value changes with the clock and the time zone.
  EXPECT_TRUE(std::regex_match(LocalDateTimeText(), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
      << LocalDateTimeText();
  EXPECT_TRUE(std::regex_match(LocalDateText(), std::regex(R"(\d{4}-\d{2}-\d{2})"))) << LocalDateText();
}

}  // namespace
}  // namespace eng
