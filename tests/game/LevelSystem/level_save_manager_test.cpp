// The save manager: the record's text, where it goes, scrambling, loading back and the autosave.
#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "LevelSystem/Core/LevelSaveManager.h"
#include "level_fixture.h"

namespace level_test {
namespace {

using LevelSystem::Core::LevelSaveData;
using LevelSystem::Core::LevelSaveManager;
using Location = LevelSaveManager::SaveLocation;
namespace fs = std::filesystem;

class SaveTest : public LevelTest {
 protected:
  LevelSaveManager& MakeSaver(Location where, bool scramble = false) {
    eng::Object& o = engine->CreateObject("Saver");
    LevelSaveManager* s = o.AddComponent<LevelSaveManager>();
    s->saveLocation = where;
    s->encryptSaveData = scramble;
    s->autoSave = false;
    return *s;
  }
  std::string FileText() { return data.Read("levelsave.json"); }
  bool HasFile() { return fs::exists(data.path() / "levelsave.json"); }
  std::string StoredRecord() { return engine->store().GetString(LevelSaveManager::SAVE_KEY, ""); }
  int Saves() {
    int n = 0;
    for (auto& l : log->lines()) n += l.text.rfind("Progress saved at ", 0) == 0;
    return n;
  }
};

TEST_F(SaveTest, TheRecordHoldsTheManagersNumbersAsPrettyJsonInFieldOrder) {
  LevelManager& m = MakeManager();
  m.AddXP(130);
  LevelSaveManager& s = MakeSaver(Location::KeyValueStore);
  s.SaveProgress();
  const std::string text = StoredRecord();
  EXPECT_NE(text.find('\n'), std::string::npos);  // one member per line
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
  for (Location where : {Location::KeyValueStore, Location::PersistentFile, Location::Both}) {
    for (bool scramble : {false, true}) {
      SCOPED_TRACE(static_cast<int>(where) * 10 + scramble);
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
      const std::string stored = where == Location::KeyValueStore ? StoredRecord() : FileText();
      EXPECT_EQ(stored.find("currentLevel") == std::string::npos, scramble);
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
  rec.totalXP = 2000;
  rec.lastSaveTime = "2026-01-02 03:04:05";
  engine->store().SetString(LevelSaveManager::SAVE_KEY, LevelSaveManager::ToJson(rec));
  LevelSaveManager& s = MakeSaver(Location::Both);
  s.LoadProgress();  // no file: the key
  EXPECT_EQ(m.CurrentLevel(), 7);
  EXPECT_EQ(m.CurrentXP(), 40);
  EXPECT_EQ(m.TotalXP(), 2000);
  EXPECT_TRUE(log->Contains("Progress loaded from 2026-01-02 03:04:05"));
  rec.currentLevel = 9;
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
  const Case cases[] = {
      {"not json", "{\"currentLevel\": 3,", "levelsave.json:1:"},
      {"not an object", "[1, 2]", "levelsave.json: the record is not a JSON object"},
      {"level as text", R"({"currentLevel": "3"})", "currentLevel is not a 32-bit integer"},
      {"xp too large", R"({"currentLevel": 3, "currentXP": 3000000000})", "currentXP is not a 32-bit integer"},
      {"time as number", R"({"currentLevel": 3, "lastSaveTime": 5})", "lastSaveTime is not a string"},
      {"level outside the range", R"({"currentLevel": 0, "currentXP": 5})", "currentLevel 0 is outside 1..100"},
      {"level missing", R"({"currentXP": 5})", "currentLevel 0 is outside 1..100"},
  };
  LevelManager& m = MakeManager();
  m.AddXP(130);
  LevelSaveManager& s = MakeSaver(Location::PersistentFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Write("levelsave.json", c.text);
    log->Clear();
    s.LoadProgress();
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    const std::string& line = log->lines().back().text;
    EXPECT_EQ(line.rfind("Failed to load save data: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    EXPECT_FALSE(log->Contains("Progress loaded from"));
    EXPECT_EQ(m.CurrentLevel(), 2);
    EXPECT_EQ(m.CurrentXP(), 30);
  }
  EXPECT_EQ(FileText(), cases[6].text);  // nothing stored was touched
}

TEST_F(SaveTest, ScramblingIsAKeyedXorInBase64AndPlainRecordsStillLoad) {
  EXPECT_EQ(LevelSaveManager::SimpleEncrypt("A", "B"), "Aw==");  // 0x41 ^ 0x42 = 0x03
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
  EXPECT_EQ(odd, "77+9");
  EXPECT_EQ(LevelSaveManager::SimpleDecrypt(odd, "\uE861"), "\u179C");

  LevelManager& m = MakeManager();
  LevelSaveData rec;
  rec.currentLevel = 5;
  data.Write("levelsave.json", LevelSaveManager::ToJson(rec));
  LevelSaveManager& s = MakeSaver(Location::PersistentFile, true);
  s.LoadProgress();
  EXPECT_EQ(m.CurrentLevel(), 5);
  // With scrambling off a scrambled record does not parse.
  data.Write("levelsave.json", LevelSaveManager::SimpleEncrypt(LevelSaveManager::ToJson(rec), s.encryptionKey));
  s.encryptSaveData = false;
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
  for (const char* bad : {"../escape.json", "/tmp/escape.json", "sub/dir.json", "..", ""}) {
    SCOPED_TRACE(bad);
    s.saveFileName = bad;
    log->Clear();
    s.SaveProgress();
    EXPECT_TRUE(log->Contains("is not a plain file name")) << bad;
    EXPECT_TRUE(HasFile());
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
  fs::create_directories(data.path() / "levelsave.json" / "inside");  // a folder where the file goes
  s.SaveProgress();
  EXPECT_TRUE(log->Contains("Failed to save to file: "));
  EXPECT_EQ(Saves(), 0);
  EXPECT_FALSE(fs::exists(data.path() / "levelsave.json.tmp"));
  // A good write replaces the previous file whole.
  fs::remove_all(data.path() / "levelsave.json");
  data.Write("levelsave.json", std::string(5000, 'x'));
  s.SaveProgress();
  EXPECT_EQ(Saves(), 1);
  EXPECT_EQ(FileText().find('x'), std::string::npos);
}

TEST_F(SaveTest, ASaveWithoutAManagerMakesOneFromTheStoredIntegers) {
  engine.reset();
  data.Write("prefs.json", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 4, "LevelSystem_CurrentXP": 12}})");
  Remake();
  LevelSaveManager& s = MakeSaver(Location::KeyValueStore);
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
  Frames(1, 1.f);
  EXPECT_EQ(Saves(), 1);
  Frames(59, 1.f);
  EXPECT_EQ(Saves(), 1);
  Frames(1, 1.f);
  EXPECT_EQ(Saves(), 2);
  engine->time().SetTimeScale(0);
  Frames(200, 1.f);
  EXPECT_EQ(Saves(), 2);
  engine->SetPaused(true);
  EXPECT_EQ(Saves(), 3);
  engine->SetFocused(false);
  EXPECT_EQ(Saves(), 4);
  engine->Destroy(&s.object());
  Frames(1);
  EXPECT_EQ(Saves(), 5);
  // Without autosave none of these save.
  LevelSaveManager& quiet = MakeSaver(Location::KeyValueStore);
  engine->time().SetTimeScale(1);
  Frames(100, 1.f);
  engine->SetPaused(false);
  engine->SetPaused(true);
  engine->Destroy(&quiet.object());
  Frames(1);
  EXPECT_EQ(Saves(), 5);
}

}  // namespace
}  // namespace level_test
