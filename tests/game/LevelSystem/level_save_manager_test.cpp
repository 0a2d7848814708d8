// The save manager: the record's text, where it goes, scrambling, loading back and the autosave.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "LevelSystem/Core/LevelSaveManager.h"
#include "level_fixture.h"
#include "support/kill.h"

namespace level_test {
namespace {

using LevelSystem::Core::LevelSaveData;
using LevelSystem::Core::LevelSaveManager;
using Location = LevelSaveManager::SaveLocation;
namespace fs = std::filesystem;

// Each test builds its own save managers, starts saves and loads itself, and judges the outcome by
// the log, the key-value store and the data folder. The file helpers look only at the default name
// levelsave.json, so a test that changes saveFileName has to check its path itself.
class SaveTest : public LevelTest {
 protected:
  // Every call adds another save manager on an object of its own, so several can live in one
  // engine and share the same file and key. The reference belongs to the engine and must not be
  // used after engine.reset() or after its object is destroyed.
  LevelSaveManager& MakeSaver(Location where, bool scramble = false) {
    eng::Object& o = engine->CreateObject("Saver");
    LevelSaveManager* s = o.AddComponent<LevelSaveManager>();
    s->saveLocation = where;
    s->encryptSaveData = scramble;
    // With autosave off, frames, pauses and destruction write nothing, so the tests' own calls
    // decide when a save happens.
    s->autoSave = false;
    return *s;
  }
  std::string FileText() { return data.Read("levelsave.json"); }
  bool HasFile() { return fs::exists(data.path() / "levelsave.json"); }
  // The empty default makes an absent key and an empty record look alike; callers that need to
  // tell them apart use HasKey or values().
  std::string StoredRecord() { return engine->store().GetString(LevelSaveManager::SAVE_KEY, ""); }
  // The save files moved aside, by name.
  std::vector<fs::path> BadFiles() {
    std::vector<fs::path> out;
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test.
    for (const auto& e : fs::directory_iterator(data.path()))
      if (e.path().filename().string().rfind("levelsave.json.bad-", 0) == 0) out.push_back(e.path());
    // A directory is listed in no particular order; sorting makes an index such as BadFiles()[0]
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }
  int Saves() {
    int n = 0;
    // The comparison adds 0 or 1 per line. The count covers the log since its last Clear(), so a
    // test that clears it starts again from 0.
    for (auto& l : log->lines()) n += l.text.rfind("Progress saved at ", 0) == 0;
    return n;
  }
};

TEST_F(SaveTest, TheRecordHoldsTheManagersNumbersAsPrettyJsonInFieldOrder) {
  LevelManager& m = MakeManager();
  // Level 1 requires 100 XP, so 130 XP gives level 2 with 30 left over and a total of 130, the
  // three numbers expected below.
  m.AddXP(130);
  LevelSaveManager& s = MakeSaver(Location::KeyValueStore);
  s.SaveProgress();
  const std::string text = StoredRecord();
  EXPECT_NE(text.find('\n'), std::string::npos);  // one member per line
  // ordered_json keeps members in the order of the text. The plain json type sorts them by name,
  // which would hide a change of field order.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"currentLevel", "currentXP", "totalXP", "lastSaveTime", "saveVersion",
                                            "playerName", "playTime"}));
  EXPECT_EQ(j["currentLevel"], 2);
  EXPECT_EQ(j["currentXP"], 30);
  EXPECT_EQ(j["totalXP"], 130);
  EXPECT_EQ(j["saveVersion"], 1);
  EXPECT_EQ(j["playerName"], "");
  EXPECT_TRUE(j["playTime"].is_number());
  const std::string when = j["lastSaveTime"];
  EXPECT_TRUE(std::regex_match(when, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << when;
  EXPECT_TRUE(log->Contains("Progress saved at " + when));
  // The store was flushed: a fresh read of the data folder sees the record.
  eng::KeyValueStore fresh(data.str());
  EXPECT_EQ(fresh.GetString(LevelSaveManager::SAVE_KEY), text);
}

TEST_F(SaveTest, EveryLocationRoundTripsLevelAndXPPlainOrScrambled) {
  // All six combinations of place and scrambling go through the same save, reset and load.
  for (Location where : {Location::KeyValueStore, Location::PersistentFile, Location::Both}) {
    for (bool scramble : {false, true}) {
      // The tens digit of the trace is the location and the units digit is 1 when scrambling is
      // on.
      SCOPED_TRACE(static_cast<int>(where) * 10 + scramble);
      // The engine goes first, then its files, then a new engine is made. With prefs.json left in
      // place, the next level manager would start from the integers stored by the previous pass
      // instead of from level 1.
      engine.reset();
      fs::remove(data.path() / "levelsave.json");
      fs::remove(data.path() / "prefs.json");
      Remake();
      LevelManager& m = MakeManager();
      m.AddXP(290);  // level 3 with 40 XP
      LevelSaveManager& s = MakeSaver(where, scramble);
      s.SaveProgress();
      EXPECT_EQ(HasFile(), where != Location::KeyValueStore);
      EXPECT_EQ(StoredRecord().empty(), where == Location::PersistentFile);
      // With Both, the text examined is the file's; the key's copy is only checked for being
      // present.
      const std::string stored = where == Location::KeyValueStore ? StoredRecord() : FileText();
      // The member name is readable in a plain record and must not be in a scrambled one, so "not
      // found" has to equal the scramble flag.
      EXPECT_EQ(stored.find("currentLevel") == std::string::npos, scramble);
      // After the reset the manager stands at level 1 with nothing earned, so level 3 with 40 XP
      // can only come from the record: 290 - 100 - 150 = 40.
      m.ResetProgress();
      log->Clear();
      s.LoadProgress();
      EXPECT_EQ(m.CurrentLevel(), 3);
      EXPECT_EQ(m.CurrentXP(), 40);
      EXPECT_EQ(m.TotalXP(), 290);
      EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
      EXPECT_TRUE(log->Contains("Progress loaded from "));
    }
  }
}

TEST_F(SaveTest, BothReadsTheFileFirstAndFallsBackToTheKey) {
  LevelManager& m = MakeManager();
  LevelSaveData rec;
  rec.currentLevel = 7;
  rec.currentXP = 40;
  rec.totalXP = 2118;  // 2078 for the six levels below, and the 40
  rec.lastSaveTime = "2026-01-02 03:04:05";
  // The record is put straight into the store, without a save manager, so that no file exists yet.
  engine->store().SetString(LevelSaveManager::SAVE_KEY, LevelSaveManager::ToJson(rec));
  LevelSaveManager& s = MakeSaver(Location::Both);
  s.LoadProgress();  // no file: the key
  EXPECT_EQ(m.CurrentLevel(), 7);
  EXPECT_EQ(m.CurrentXP(), 40);
  EXPECT_EQ(m.TotalXP(), 2118);
  EXPECT_TRUE(log->Contains("Progress loaded from 2026-01-02 03:04:05"));
  rec.currentLevel = 9;
  rec.totalXP = 5000;  // at least the 4846 of the levels below 9
  // File and key now hold different levels, 9 and 7, so the level after each load tells which of
  // the two was read.
  data.Write("levelsave.json", LevelSaveManager::ToJson(rec));
  s.LoadProgress();
  EXPECT_EQ(m.CurrentLevel(), 9);
  data.Write("levelsave.json", "");  // empty text: the key again
  s.LoadProgress();
  EXPECT_EQ(m.CurrentLevel(), 7);
}

TEST_F(SaveTest, NothingStoredWarnsAndChangesNothing) {
  LevelManager& m = MakeManager();
  m.AddXP(130);
  // Both looks in two places but must still give a single warning, hence the exact count below.
  for (Location where : {Location::KeyValueStore, Location::PersistentFile, Location::Both}) {
    log->Clear();
    MakeSaver(where).LoadProgress();
    EXPECT_TRUE(log->Contains("No save data found"));
    EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1);
    EXPECT_EQ(m.CurrentLevel(), 2);
  }
}

TEST_F(SaveTest, ABadRecordIsAnErrorNamingWhereAndWhatAndLeavesTheManagerAlone) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // Each message is only the part of the log line that matters and is searched for as a substring.
  // A missing currentLevel is read as 0 and so fails the range check, not a check of its own. In
  // the last case the column is that of the member's opening quote: {"currentLevel": 3, takes
  // columns 1 to 19, a space follows, and "saveVersion" begins at 21.
  const Case cases[] = {
      {"not json", "{\"currentLevel\": 3,", "levelsave.json:1:"},
      {"not an object", "[1, 2]", "levelsave.json: the record is not a JSON object"},
      {"level as text", R"({"currentLevel": "3"})", "currentLevel is not a 32-bit integer"},
      {"xp too large", R"({"currentLevel": 3, "currentXP": 3000000000})", "currentXP is not a 32-bit integer"},
      {"time as number", R"({"currentLevel": 3, "lastSaveTime": 5})", "lastSaveTime is not a string"},
      {"level outside the range", R"({"currentLevel": 0, "currentXP": 5})", "currentLevel 0 is outside 1..100"},
      {"level missing", R"({"currentXP": 5})", "currentLevel 0 is outside 1..100"},
      {"a later layout", R"({"currentLevel": 3, "saveVersion": 2, "coins": 5})",
       "levelsave.json:1:21 (at /saveVersion): saveVersion 2 is newer than this build reads (1)"},
  };
  LevelManager& m = MakeManager();
  m.AddXP(130);
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Write("levelsave.json", c.text);
    log->Clear();
    s.LoadProgress();
    // This has to be a fatal check, because the next line takes the last log line and the log
    // could be empty.
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    const std::string& line = log->lines().back().text;
    EXPECT_EQ(line.rfind("Failed to load save data: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    EXPECT_FALSE(log->Contains("Progress loaded from"));
    // Level 2 with 30 XP is what AddXP(130) gave before the loop; it must hold after every case,
    // also when the record had a usable currentLevel of 3.
    EXPECT_EQ(m.CurrentLevel(), 2);
    EXPECT_EQ(m.CurrentXP(), 30);
  }
  // Each bad file was moved aside whole, none was overwritten.
  std::multiset<std::string> kept;
  // The names of the moved files carry only a time, so files cannot be matched to cases by name.
  // Comparing the contents as multisets checks that each text is there exactly as often as it was
  // written, in whatever order.
  for (const fs::path& p : BadFiles()) kept.insert(data.Read(p.filename().string()));
  std::multiset<std::string> texts;
  for (const Case& c : cases) texts.insert(c.text);
  EXPECT_EQ(kept, texts);
}

TEST_F(SaveTest, ScramblingIsAKeyedXorInBase64AndPlainRecordsStillLoad) {
  // One byte of value 3 is 000000 11 in groups of six bits; the second group is padded to 110000,
  // which is 48. That gives A and w, and two = signs fill up the group of four.
  EXPECT_EQ(LevelSaveManager::SimpleEncrypt("A", "B"), "Aw==");  // 0x41 ^ 0x42 = 0x03
  // The text has characters of one, two, three and four UTF-8 bytes, and the key ends in a
  // character outside ASCII. The round trip therefore covers surrogate pairs and a key that is
  // shorter than the text and repeats.
  const std::string text = "{\"playerName\": \"Bölüm Ğ ✓ 😀\"}\n";
  const std::string key = "Gizli anahtar ş";
  const std::string scrambled = LevelSaveManager::SimpleEncrypt(text, key);
  EXPECT_TRUE(std::regex_match(scrambled, std::regex("[A-Za-z0-9+/]*=*")));
  EXPECT_EQ(LevelSaveManager::SimpleDecrypt(scrambled, key), text);
  // Text that is not Base64 comes back unchanged.
  for (const char* notBase64 : {"{\"a\": 1}", "abc", "ab=c", "A==="})
    EXPECT_EQ(LevelSaveManager::SimpleDecrypt(notBase64, key), notBase64) << notBase64;
  // A unit that becomes a lone surrogate is written as U+FFFD, so that text does not come back.
  // (U+3000 ^ U+E861 = U+D861; U+FFFD ^ U+E861 = U+179C.)
  const std::string odd = LevelSaveManager::SimpleEncrypt("\u3000", "\uE861");
  // The replacement character is the bytes EF BF BD in UTF-8, and these three bytes are 77+9 in
  // Base64.
  EXPECT_EQ(odd, "77+9");
  EXPECT_EQ(LevelSaveManager::SimpleDecrypt(odd, "\uE861"), "\u179C");

  LevelManager& m = MakeManager();
  LevelSaveData rec;
  rec.currentLevel = 5;
  rec.totalXP = 813;  // the four levels below
  data.Write("levelsave.json", LevelSaveManager::ToJson(rec));
  // Scrambling is on while the file holds a plain record. JSON text is not Base64, so unscrambling
  // hands it back unchanged and it parses as usual.
  LevelSaveManager& s = MakeSaver(Location::PersistentFile, true);
  s.LoadProgress();
  EXPECT_EQ(m.CurrentLevel(), 5);
  // With scrambling off a scrambled record does not parse.
  data.Write("levelsave.json", LevelSaveManager::SimpleEncrypt(LevelSaveManager::ToJson(rec), s.encryptionKey));
  s.encryptSaveData = false;
  // Back at level 1, so a record that was wrongly accepted would show up as level 5.
  m.ResetProgress();
  s.LoadProgress();
  EXPECT_TRUE(log->Contains("Failed to load save data: "));
  EXPECT_EQ(m.CurrentLevel(), 1);
  // An empty key saves plain, with a warning.
  s.encryptSaveData = true;
  s.encryptionKey.clear();
  s.SaveProgress();
  EXPECT_TRUE(log->Contains("encryptionKey is empty"));
  EXPECT_NE(FileText().find("\"currentLevel\""), std::string::npos);
}

TEST_F(SaveTest, TheFileStaysInsideTheDataFolder) {
  MakeManager();
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  // The names cover a parent folder, an absolute path, a subfolder, the bare parent and no name at
  // all. Each one has to be refused, but the save itself still takes place, under the default
  // name.
  for (const char* bad : {"../escape.json", "/tmp/escape.json", "sub/dir.json", "..", ""}) {
    SCOPED_TRACE(bad);
    s.saveFileName = bad;
    log->Clear();
    s.SaveProgress();
    EXPECT_TRUE(log->Contains("is not a plain file name")) << bad;
    EXPECT_TRUE(HasFile());
    // Removing the file makes the HasFile() of the next pass prove a new write and not a leftover.
    fs::remove(data.path() / "levelsave.json");
  }
  EXPECT_FALSE(fs::exists(data.path().parent_path() / "escape.json"));
  // The same check when a scene sets the name.
  WriteAsset("scenes/s.json", R"({"name": "S", "objects": [{"name": "Saver", "components": [
      {"type": "LevelSaveManager", "saveFileName": "../x.json", "autoSave": false}]}]})");
  log->Clear();
  engine->LoadSceneFileNow("scenes/s.json");
  auto* loaded = engine->FindFirst<LevelSaveManager>();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->saveFileName, "levelsave.json");
  EXPECT_TRUE(log->Contains("saveFileName \"../x.json\" is not a plain file name"));
}

TEST_F(SaveTest, AFailedWriteIsAnErrorAndNotReportedAsSaved) {
  MakeManager();
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  // A name that fits, but leaves no room for the temporary file's longer one.
  s.saveFileName = std::string(240, 'n');
  const std::string path = (data.path() / s.saveFileName).string();
  // Repeating the same failing save shows that the error is remembered: fifty attempts may add
  // only one line to the log.
  for (int i = 0; i < 50; ++i) s.SaveProgress();
  // Reported once, not once per save.
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 1);
  EXPECT_TRUE(log->Contains("Failed to save to file: " + path + ": cannot create " + path + ".tmp-* (File name too long)"));
  // Neither the success line nor a file under the final name may appear, as the failure comes
  // before the temporary file could take that name.
  EXPECT_EQ(Saves(), 0);
  EXPECT_FALSE(fs::exists(path));
  // A good write replaces the previous file whole.
  s.saveFileName = LevelSaveManager::DEFAULT_FILE_NAME;
  // The old content is far longer than a record, so a write that went over it in place would leave
  // a tail of x behind. No member name of a record has a lowercase x, which makes the search below
  // conclusive.
  data.Write("levelsave.json", std::string(5000, 'x'));
  s.SaveProgress();
  EXPECT_EQ(Saves(), 1);
  EXPECT_EQ(FileText().find('x'), std::string::npos);
}

TEST_F(SaveTest, ASaveWithoutAManagerMakesOneFromTheStoredIntegers) {
  // The store reads prefs.json when the engine is made, so the file has to be written between the
  // reset and Remake().
  engine.reset();
  data.Write("prefs.json", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 4, "LevelSystem_CurrentXP": 12}})");
  Remake();
  LevelSaveManager& s = MakeSaver(Location::KeyValueStore);
  // No level manager exists at this point; the save has to create one, and that one picks up level
  // 4 and 12 XP from the stored integers before the record is written.
  s.SaveProgress();
  LevelManager* made = engine->FindFirst<LevelManager>();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object().name(), "LevelManager");
  nlohmann::json j = nlohmann::json::parse(StoredRecord());
  EXPECT_EQ(j["currentLevel"], 4);
  EXPECT_EQ(j["currentXP"], 12);
}

TEST_F(SaveTest, AutosaveRunsOnGameTimeFromTheFirstFrameAndOnPauseFocusAndDestruction) {
  MakeManager();
  LevelSaveManager& s = MakeSaver(Location::KeyValueStore);
  s.autoSave = true;
  s.autoSaveInterval = 60;
  Frames(60, 1.f);  // the first frame's clock is 1: no save before 61
  EXPECT_EQ(Saves(), 0);
  // This frame brings the clock to 61, one full interval after the first frame's 1.
  Frames(1, 1.f);
  EXPECT_EQ(Saves(), 1);
  // The next save is due at 61 + 60 = 121; these frames end at 120.
  Frames(59, 1.f);
  EXPECT_EQ(Saves(), 1);
  Frames(1, 1.f);
  EXPECT_EQ(Saves(), 2);
  // Game time now stands still, so 200 further frames bring no timed save, while the saves on
  // pause, focus loss and destruction do not depend on the clock.
  engine->time().SetTimeScale(0);
  Frames(200, 1.f);
  EXPECT_EQ(Saves(), 2);
  engine->SetPaused(true);
  EXPECT_EQ(Saves(), 3);
  engine->SetFocused(false);
  EXPECT_EQ(Saves(), 4);
  engine->Destroy(&s.object());
  // Destroy() takes effect in the course of a frame, so the final save is counted only after one
  // has run.
  Frames(1);
  EXPECT_EQ(Saves(), 5);
  // Without autosave none of these save.
  LevelSaveManager& quiet = MakeSaver(Location::KeyValueStore);
  engine->time().SetTimeScale(1);
  Frames(100, 1.f);
  // The earlier pause is still in force, so it is lifted first to make the next call a change from
  // running to paused.
  engine->SetPaused(false);
  engine->SetPaused(true);
  engine->Destroy(&quiet.object());
  Frames(1);
  EXPECT_EQ(Saves(), 5);
}

TEST_F(SaveTest, RestoredProgressIsConsistentOrTheRecordIsBad) {
  // Default rule: levels 1, 2, 3 require 100, 150, 225; the last level is 100.
  LevelManager& m = MakeManager();
  // The requirement is asked from the manager, so that the full-bar case follows the rule in use
  // without a number written here.
  const int top = m.GetRequiredXPForLevel(100);
  struct Case {
    int level, xp, total;
    const char* member;  // "" when the progress is consistent
    const char* message;
  };
  // Only three things make progress bad: a level outside the range, negative XP, or a total below
  // the current XP. The total need not cover the levels below: at level 3 these take 100 + 150 =
  // 250, yet a total of 249 passes. Nor is a full bar refused: 225 of 225 at level 3 passes, just
  // as 224 does.
  const Case cases[] = {
      {1, 0, 0, "", ""},
      {3, 224, 474, "", ""},
      {100, top, INT32_MAX, "", ""},  // a full bar is held at the last level
      // SetLevel keeping progress reaches these: any XP and total at any level.
      {20, 0, 0, "", ""},
      {1, 999999, 999999, "", ""},
      {3, 225, 500, "", ""},
      {3, 40, 249, "", ""},
      {99999, 0, 0, "currentLevel", "currentLevel 99999 is outside 1..100"},
      {0, 0, 0, "currentLevel", "currentLevel 0 is outside 1..100"},
      {1, -500, -7, "currentXP", "currentXP -500 is below 0"},
      {1, 0, -7, "totalXP", "totalXP -7 is below currentXP 0, which it always includes"},
      {3, 40, 39, "totalXP", "totalXP 39 is below currentXP 40, which it always includes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::Format("{0} {1} {2}", c.level, c.xp, c.total));
    // A new string for every case, so that a consistent case has to leave it empty and cannot
    // inherit a name from the case before.
    std::string member;
    EXPECT_EQ(m.ProgressProblem(c.level, c.xp, c.total, &member), c.message);
    EXPECT_EQ(member, c.member);
  }
  // Through a record: a consistent one is restored whole, a bad one changes nothing.
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::Format("record {0} {1} {2}", c.level, c.xp, c.total));
    // A known start before each record: level 2, no XP, and a total of 100 for the one level
    // below. These are the values that a bad record must leave in place.
    m.SetLevel(2, false);
    LevelSaveData rec;
    rec.currentLevel = c.level;
    rec.currentXP = c.xp;
    rec.totalXP = c.total;
    data.Write("levelsave.json", LevelSaveManager::ToJson(rec));
    log->Clear();
    s.LoadProgress();
    const bool good = std::string(c.member).empty();
    EXPECT_EQ(m.CurrentLevel(), good ? c.level : 2);
    EXPECT_EQ(m.CurrentXP(), good ? c.xp : 0);
    EXPECT_EQ(m.TotalXP(), good ? c.total : 100);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), good ? 0 : 1);
    if (!good) {
      EXPECT_TRUE(log->Contains(c.message));
    }
  }
}

// Random sequences of the manager's operations, under rules of every kind: each state reached is
// saved, loaded back the same, survives a restart through the stored integers, and is never taken
// for a bad record.
TEST_F(SaveTest, EveryStateTheOperationsReachIsSavedAndLoadedBackTheSame) {
  // set changes default settings before a manager sees them, so a rule set only names what differs
  // from the defaults.
  struct Rules {
    const char* name;
    std::function<void(LevelSystemSettings&)> set;
  };
  const Rules rules[] = {
      {"defaults", [](LevelSystemSettings&) {}},
      {"linear, five levels", [](LevelSystemSettings& s) { s.calculationMethod = Method::Linear; s.maxLevel = 5; }},
      {"fibonacci", [](LevelSystemSettings& s) { s.calculationMethod = Method::Fibonacci; s.maxLevel = 60; }},
      {"custom levels of 0 XP, multipliers 0 and 2.5",
       [](LevelSystemSettings& s) {
         s.maxLevel = 12;
         s.customLevels = {LevelData{2, 0, {}, 0.f, 1.f}, LevelData{3, 7, {}, 2.5f, 1.f}, LevelData{12, 0, {}, 1.f, 1.f}};
       }},
      {"negative requirement and multiplier",
       [](LevelSystemSettings& s) {
         s.maxLevel = 8;
         s.customLevels = {LevelData{2, -40, {}, -1.5f, 1.f}, LevelData{8, -10, {}, 1.f, 1.f}};
       }},
  };
  for (const Rules& r : rules) {
    SCOPED_TRACE(r.name);
    auto settings = std::make_shared<LevelSystemSettings>();
    r.set(*settings);
    // A manager whose settings are in place when it loads, as a scene's is.
    auto make = [&]() -> LevelManager& {
      eng::Object& o = engine->CreateObject("LevelManager");
      // The object is inactive while the component is added and given its settings. Switching it
      // on afterwards lets the manager start with them; in an active object it would start under
      // other rules and read the stored integers by those.
      o.SetActive(false);
      LevelManager* m = o.AddComponent<LevelManager>();
      m->SetSettings(settings);
      o.SetActive(true);
      return *m;
    };
    // Every rule set starts in an emptied data folder. Otherwise the stored integers of the
    // previous one could hold a level above this one's maximum.
    engine.reset();
    for (const auto& e : fs::directory_iterator(data.path())) fs::remove_all(e.path());
    Remake();
    LevelManager* m = &make();
    // The seed is fixed and set anew for each rule set, so a failing step can be repeated.
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int top = settings->maxLevel;
    // r refers into the array, so the subtraction gives its index: the second rule set runs
    // scrambled, the others plain.
    const bool scramble = &r - rules == 1;
    for (int step = 0; step < 300; ++step) {
      // Of ten draws, one resets, two set a level, one adds an extreme amount and six add ordinary
      // XP. The levels run from -1 to one above the maximum, so requests out of range are
      // included. The extreme amounts are either within 5 of INT32_MAX, to reach the overflow
      // limits, or between -5 and 0.
      switch (pick(0, 9)) {
        case 0: m->ResetProgress(); break;
        case 1: case 2: m->SetLevel(pick(-1, top + 1), pick(0, 1) == 1); break;
        case 3: m->AddXP(pick(0, 3) == 0 ? INT32_MAX - pick(0, 5) : -pick(0, 5)); break;
        default: m->AddXP(pick(1, 600)); break;
      }
      // Copies are taken because the manager is about to be moved to another state, and what is
      // loaded must be compared with this one.
      const int level = m->CurrentLevel(), xp = m->CurrentXP(), total = m->TotalXP();
      SCOPED_TRACE(eng::Format("step {0}: level {1}, currentXP {2}, totalXP {3}", step, level, xp, total));
      ASSERT_EQ(m->ProgressProblem(level, xp, total), "");
      log->Clear();
      LevelSaveManager& s = MakeSaver(step % 2 ? Location::Both : Location::KeyValueStore, scramble);
      s.SaveProgress();
      // The manager must leave its state, or a load that did nothing would pass. Level 1 goes to 2
      // and every other level to 1, so the level always differs.
      m->SetLevel(level == 1 ? 2 : 1, false);
      s.LoadProgress();
      EXPECT_EQ(m->CurrentLevel(), level);
      EXPECT_EQ(m->CurrentXP(), xp);
      EXPECT_EQ(m->TotalXP(), total);
      EXPECT_EQ(log->Count(eng::LogLevel::Error), 0) << (log->lines().empty() ? "" : log->lines()[0].text);
      // Destroyed at once, so that the save managers of 300 steps do not pile up in the engine.
      engine->DestroyImmediate(&s.object());
      if (step % 30 == 29) {  // the next run reads the stored integers, and saves over its records
        // The old manager dies with the engine, so m has to be pointed at the new one before it is
        // used again. The settings survive, since this test shares their ownership.
        engine.reset();
        Remake();
        log->Clear();
        m = &make();
        EXPECT_EQ(m->CurrentLevel(), level);
        EXPECT_EQ(m->CurrentXP(), xp);
        EXPECT_EQ(m->TotalXP(), total);
        // The restarted manager holds the same progress as the records already stored, so
        // replacing them must raise no error and move nothing aside.
        MakeSaver(Location::Both, scramble).SaveProgress();
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 0) << (log->lines().empty() ? "" : log->lines()[0].text);
      }
    }
    EXPECT_TRUE(BadFiles().empty());
    EXPECT_FALSE(engine->store().HasKey(std::string(LevelSaveManager::SAVE_KEY) + ".unreadable"));
  }
}

TEST_F(SaveTest, ABadFileIsReportedOnceMovedAsideAndNeverOverwritten) {
  // The file in the way of a save: each case is reported once, naming the file, the member and
  // its value, and kept whole beside the fresh record.
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // Positions are line and column. With two spaces of indentation a member begins in column 3, so
  // currentLevel on the second line is reported at 2:3.
  const Case cases[] = {
      {"corrupt", "{\"currentLevel\": 4,\n \"currentXP\": 1", "levelsave.json:2:"},
      {"level out of range", "{\n  \"currentLevel\": 99999\n}", "levelsave.json:2:3 (at /currentLevel): currentLevel 99999 is outside 1..100"},
      {"negative XP", R"({"currentLevel": 1, "currentXP": -500, "totalXP": -7})", "currentXP -500 is below 0"},
      {"total below the XP", R"({"currentLevel": 1, "currentXP": 50, "totalXP": 7})", "totalXP 7 is below currentXP 50"},
      {"a later layout", "{\n  \"currentLevel\": 3,\n  \"saveVersion\": 2,\n  \"coins\": 5\n}",
       "levelsave.json:3:3 (at /saveVersion): saveVersion 2 is newer than this build reads (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.reset();
    for (const auto& e : fs::directory_iterator(data.path())) fs::remove_all(e.path());
    Remake();
    // The bad file is in place before any save manager exists, and nothing loads it; the first
    // autosave is what comes across it.
    data.Write("levelsave.json", c.text);
    MakeManager().AddXP(130);
    LevelSaveManager& s = MakeSaver(Location::PersistentFile);
    s.autoSave = true;
    s.autoSaveInterval = 0.1f;
    log->Clear();
    Frames(30);
    // At least two saves are needed for the next check to mean anything: the first one moves the
    // bad file away and reports it, and the later ones find their own record and stay silent.
    ASSERT_GE(Saves(), 2);
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    const std::string& line = log->lines()[0].text;
    EXPECT_EQ(line.rfind("Failed to load save data: " + (data.path() / "levelsave.json").string(), 0), 0u) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    const auto bad = BadFiles();
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_NE(line.find("moved the file to " + bad[0].string()), std::string::npos) << line;
    EXPECT_TRUE(std::regex_match(bad[0].filename().string(), std::regex(R"(levelsave\.json\.bad-\d{8}-\d{6})")));
    EXPECT_EQ(data.Read(bad[0].filename().string()), c.text);
    EXPECT_EQ(nlohmann::json::parse(FileText())["currentLevel"], 2);  // the fresh record beside it
  }
  // Loading it is the same report, and progress is left as it is.
  data.Write("levelsave.json", cases[1].text);
  // The engine of the last case is still running, with its manager at level 2, and is used for the
  // load.
  LevelManager* m = LevelManager::Instance();
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  log->Clear();
  s.LoadProgress();
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 1);
  EXPECT_TRUE(log->Contains("currentLevel 99999 is outside 1..100"));
  EXPECT_EQ(m->CurrentLevel(), 2);
  // Loading moves the bad file away but writes no new one; that is left to the next save.
  EXPECT_FALSE(HasFile());
  // One file is from the last case of the loop and one from this load. They stay separate even
  // when both are moved within the same second.
  EXPECT_EQ(BadFiles().size(), 2u);
}

TEST_F(SaveTest, ABadRecordInTheStoreIsKeptUnderItsOwnKey) {
  LevelManager& m = MakeManager();
  m.AddXP(130);
  LevelSaveManager& s = MakeSaver(Location::KeyValueStore);
  struct Case {
    const char* name;
    // A function and not a text, because one of the bad records is stored as an integer.
    std::function<void(eng::KeyValueStore&)> put;
    const char* message;
  };
  const std::string key = LevelSaveManager::SAVE_KEY;
  const Case cases[] = {
      {"level out of range", [&](eng::KeyValueStore& st) { st.SetString(key, R"({"currentLevel": 99999})"); },
       "currentLevel 99999 is outside 1..100"},
      {"not text", [&](eng::KeyValueStore& st) { st.SetInt(key, 7); }, "the record is not text"},
  };
  // Each bad record under a key of its own: a later one never replaces an earlier one.
  const std::string kept[] = {key + ".unreadable", key + ".unreadable-2"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    c.put(engine->store());
    // The stored value is copied before the save puts a fresh record under the same key.
    eng::KeyValueStore::Value stored = engine->store().values().at(key);
    log->Clear();
    s.SaveProgress();
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(log->Contains(c.message));
    EXPECT_TRUE(log->Contains(engine->store().path()));
    EXPECT_TRUE(log->Contains("kept under \"" + kept[i] + "\""));
    // A second store read from the data folder shows that both the kept value and the new record
    // reached the disk.
    eng::KeyValueStore reread(data.str());
    EXPECT_EQ(reread.values().at(kept[i]), stored);
    EXPECT_EQ(nlohmann::json::parse(reread.GetString(key))["currentLevel"], 2);
  }
  eng::KeyValueStore reread(data.str());
  EXPECT_EQ(reread.GetString(kept[0]), R"({"currentLevel": 99999})");
}

TEST_F(SaveTest, AFreshStartMovesARecordOfOtherProgressAsideBeforeReplacingIt) {
  LevelSaveData rec;
  rec.currentLevel = 7;
  rec.currentXP = 40;
  rec.totalXP = 2118;
  rec.lastSaveTime = "2026-01-02 03:04:05";
  const std::string level7 = LevelSaveManager::ToJson(rec);
  // A healthy record is moved to a name with .kept-, unlike the .bad- of an unreadable one, so
  // BadFiles() does not see it.
  auto keptFiles = [&] {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(data.path()))
      if (e.path().filename().string().rfind("levelsave.json.kept-", 0) == 0) out.push_back(e.path());
    return out;
  };
  // Preferences that were damaged: the store starts empty, and so does the level manager.
  engine.reset();
  data.Write("levelsave.json", level7);
  // The text breaks off in the middle of a name and cannot be parsed, so the level in it is lost
  // and the manager begins at level 1.
  data.Write("prefs.json", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 7, "LevelSy)");
  Remake();
  LevelManager& m = MakeManager();
  EXPECT_TRUE(m.StartedFresh());
  m.AddXP(130);
  log->Clear();
  MakeSaver(Location::PersistentFile).SaveProgress();
  const auto kept = keptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(data.Read(kept[0].filename().string()), level7);
  EXPECT_TRUE(log->Contains("holds level 7, currentXP 40, totalXP 2118, but the level manager started without "
                            "stored progress; moved the file to " + kept[0].string()));
  EXPECT_EQ(nlohmann::json::parse(FileText())["currentLevel"], 2);
  // The record was sound, so moving it aside is logged but does not count as an error.
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
  // Later saves of this run, by this save manager or another, replace their own record.
  m.AddXP(500);
  MakeSaver(Location::PersistentFile).SaveProgress();
  MakeSaver(Location::Both).SaveProgress();
  EXPECT_EQ(keptFiles().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(FileText())["currentLevel"], 4);
  // A copy of the kept record loads the progress back.
  fs::copy_file(kept[0], data.path() / "levelsave.json", fs::copy_options::overwrite_existing);
  MakeSaver(Location::PersistentFile).LoadProgress();
  EXPECT_EQ(m.CurrentLevel(), 7);
  // Loading a record ends the fresh start: from here on the manager's progress descends from
  // stored progress.
  EXPECT_FALSE(m.StartedFresh());

  // With its stored progress in place the manager's record simply replaces the file.
  engine.reset();
  data.Write("levelsave.json", level7);
  Remake();
  LevelManager& again = MakeManager();
  EXPECT_FALSE(again.StartedFresh());
  // The manager started at the stored level 7 and then went down on purpose, so the file with
  // level 7 is replaced without a copy. It is the start that decides, not which level is higher.
  again.SetLevel(2, false);
  MakeSaver(Location::PersistentFile).SaveProgress();
  EXPECT_EQ(keptFiles().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(FileText())["currentLevel"], 2);
}

TEST_F(SaveTest, AFileThatCannotBeReadIsTheLoadErrorAndBothFallsBackToTheKey) {
  LevelManager& m = MakeManager();
  LevelSaveData rec;
  rec.currentLevel = 3;
  rec.totalXP = 250;
  engine->store().SetString(LevelSaveManager::SAVE_KEY, LevelSaveManager::ToJson(rec));
  const std::string path = (data.path() / "levelsave.json").string();
  for (Location where : {Location::PersistentFile, Location::Both}) {
    SCOPED_TRACE(static_cast<int>(where));
    // The folder is not empty, so it cannot be removed as an empty one would be, and the inner
    // folder shows later that it was moved whole.
    fs::create_directories(data.path() / "levelsave.json" / "inside");  // a folder where the file goes
    // From level 1, the level after the load tells whether the key was read: 3 for Both, still 1
    // for the file alone.
    m.ResetProgress();
    log->Clear();
    MakeSaver(where).LoadProgress();
    // The error is reported even when Both goes on to find a good record under the key.
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(log->lines()[0].text.rfind("Failed to load from file: " + path + ": is a directory", 0), 0u)
        << log->lines()[0].text;
    EXPECT_FALSE(log->Contains("No save data found"));
    EXPECT_EQ(m.CurrentLevel(), where == Location::Both ? 3 : 1);
    EXPECT_FALSE(fs::exists(path));  // moved aside, so the next save can write the record
  }
  EXPECT_EQ(BadFiles().size(), 2u);
  EXPECT_TRUE(fs::exists(BadFiles()[0] / "inside"));
}

// A child process saves records without end; it is killed at a random moment. The file always
// holds a whole record, the last or an earlier one, never an empty or partial one.
TEST_F(SaveTest, KillDuringSaveAlwaysLeavesAWholeRecord) {
  LevelManager& m = MakeManager();
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  // A first save puts a record in place, so even a child killed before its first save ends leaves
  // something to read.
  s.SaveProgress();
  std::mt19937 rng(2024);
  int lastTotal = 0;
  for (int iteration = 0; iteration < 60; ++iteration) {
    // The endless loop runs in the child, and what it does to the manager stays there; the parent
    // learns of it only through the file. ready() follows the first complete save and each later
    // one.
    const std::string failure = testing_support::KillWhileWorking(rng, [&](const std::function<void()>& ready) {
      while (true) {
        m.AddXP(7);
        s.SaveProgress();
        ready();
      }
    });
    ASSERT_EQ(failure, "") << "iteration " << iteration;

    std::string error;
    auto record = LevelSaveManager::FromJson(FileText(), "levelsave.json", &error);
    ASSERT_TRUE(record) << "iteration " << iteration << ": " << error;
    EXPECT_TRUE(m.ProgressProblem(record->currentLevel, record->currentXP, record->totalXP).empty());
    // Each child goes on from the total last read and only adds to it, so a smaller total would
    // mean that an older record had come back. It may be equal when the child died before a new
    // record was in place.
    EXPECT_GE(record->totalXP, lastTotal);
    lastTotal = record->totalXP;
    // The next child starts from what was saved.
    m.RestoreProgress(record->currentLevel, record->currentXP, record->totalXP);
  }
  // Without this the loop could pass with no child ever having saved anything.
  EXPECT_GT(lastTotal, 0);
  EXPECT_TRUE(BadFiles().empty());
}

}  // namespace
}  // namespace level_test
