/*
 * Saves the level manager's state as a JSON record in the key-value store, in a file or in both,
 * and restores it from there. A save builds the text, scrambles it if set, lets KeepBadRecords
 * move aside an existing record that cannot be used, and then writes. A load picks a source, runs
 * Decode and hands the numbers to RestoreProgress. Both directions judge a record through Decode,
 * so a save keeps aside what a load would refuse. `fileBlocked` links the calls: while a bad file
 * cannot be moved, saves do not write over it.
 */
#include "LevelSystem/Core/LevelSaveManager.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelSystem/Core/LevelManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/encoding.h"
#include "engine/data/files.h"
#include "engine/data/format.h"
#include "engine/data/json.h"
#include "engine/data/store.h"

namespace LevelSystem::Core {

namespace {

bool IsPlainFileName(const std::string& name) {
  // The explicit length 3 is needed to put the NUL character into the search set; a plain literal
  // would end before it. Separators and the two dot names are refused because SaveFilePath joins
  // the name to the data directory.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void LevelSaveManager::Reflect(eng::TypeBuilder<LevelSaveManager>& t) {
  t.Menu("Level System/Level Save Manager");
  t.Field("saveLocation", &LevelSaveManager::saveLocation);
  t.Field("saveFileName", &LevelSaveManager::saveFileName);
  t.Field("encryptSaveData", &LevelSaveManager::encryptSaveData);
  t.Field("encryptionKey", &LevelSaveManager::encryptionKey);
  t.Field("autoSave", &LevelSaveManager::autoSave);
  t.Field("autoSaveInterval", &LevelSaveManager::autoSaveInterval);
  t.State("lastAutoSaveTime", &LevelSaveManager::lastAutoSaveTime);
  t.Method("SaveProgress", &LevelSaveManager::SaveProgress);
  t.Method("LoadProgress", &LevelSaveManager::LoadProgress);
}

// ---------------------------------------------------------------- record text

std::string LevelSaveManager::ToJson(const LevelSaveData& d) {
  // The ordered type writes members in the order assigned here; plain nlohmann::json would sort
  // them by name.
  nlohmann::ordered_json j;
  j["currentLevel"] = d.currentLevel;
  j["currentXP"] = d.currentXP;
  j["totalXP"] = d.totalXP;
  j["lastSaveTime"] = d.lastSaveTime;
  j["saveVersion"] = d.saveVersion;
  j["playerName"] = d.playerName;
  j["playTime"] = static_cast<double>(d.playTime);
  // With `replace`, bytes in a string that are not valid UTF-8 become the replacement character.
  // The default handler would throw and the save would be lost.
  return j.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<LevelSaveData> LevelSaveManager::FromJson(const std::string& text, const std::string& source,
                                                        std::string* error,
                                                        std::map<std::string, std::string>* where) {
  // Absent members keep the initial values of LevelSaveData, and unknown ones are ignored. Reading
  // stops at the first member of a wrong type, since the readers return once `problem` is set, so
  // `error` describes that one.
  std::string parseError;
  std::optional<eng::JsonDoc> doc = eng::ParseJson(text, source, &parseError);
  if (!doc) {
    if (error) *error = parseError;
    return std::nullopt;
  }
  const nlohmann::json& root = doc->root;
  if (!root.is_object()) {
    if (error) *error = source + ": the record is not a JSON object";
    return std::nullopt;
  }
  LevelSaveData d;
  std::string problem;
  // Positions are collected before the values are checked, so that Decode can point at a member it
  // rejects later for its version or its value.
  if (where)
    for (const auto& [key, value] : root.items()) where->emplace(key, doc->Where("/" + eng::JsonPointerEscape(key)));
  auto readInt = [&](const char* key, int& out) {
    auto it = root.find(key);
    if (it == root.end() || !problem.empty()) return;
    // The unsigned test comes first because get<int64_t>() would wrap a huge value:
    // 18446744073709551615 would turn into -1 and pass the range test. 2147483648 is refused here,
    // and so is 5.0, which JSON parsing yields as a floating-point number.
    if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT32_MAX)) ||
        it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX)
      problem = doc->Where(std::string("/") + key) + ": " + key + " is not a 32-bit integer";
    else out = static_cast<int>(it->get<int64_t>());
  };
  auto readString = [&](const char* key, std::string& out) {
    auto it = root.find(key);
    if (it == root.end() || !problem.empty()) return;
    if (!it->is_string()) problem = doc->Where(std::string("/") + key) + ": " + key + " is not a string";
    else out = it->get<std::string>();
  };
  readInt("currentLevel", d.currentLevel);
  readInt("currentXP", d.currentXP);
  readInt("totalXP", d.totalXP);
  readString("lastSaveTime", d.lastSaveTime);
  readInt("saveVersion", d.saveVersion);
  readString("playerName", d.playerName);
  if (auto it = root.find("playTime"); it != root.end() && problem.empty()) {
    const double v = it->is_number() ? it->get<double>() : 0;
    // The bound lies just under the largest float, so the cast below stays in range. Whole numbers
    // are accepted as well as fractions.
    if (!it->is_number() || !std::isfinite(v) || std::fabs(v) > 3.4e38)
      problem = doc->Where("/playTime") + ": playTime is not a number";
    else d.playTime = static_cast<float>(v);
  }
  if (!problem.empty()) {
    if (error) *error = problem;
    return std::nullopt;
  }
  return d;
}

std::string LevelSaveManager::SimpleEncrypt(const std::string& text, const std::string& key) {
  return eng::ScrambleText(text, key);
}

std::string LevelSaveManager::SimpleDecrypt(const std::string& text, const std::string& key) {
  // When UnscrambleText gives no value the text goes on unchanged, so a record saved plain can
  // still be parsed after scrambling was switched on.
  return eng::UnscrambleText(text, key).value_or(text);
}

// ---------------------------------------------------------------- where

void LevelSaveManager::OnValidate() {
  if (IsPlainFileName(saveFileName)) return;
  eng::Log::Error(eng::Format("LevelSaveManager: saveFileName \"{0}\" is not a plain file name; using \"{1}\"",
                              saveFileName, DEFAULT_FILE_NAME));
  saveFileName = DEFAULT_FILE_NAME;
}

std::string LevelSaveManager::SaveFilePath() const {
  // The name is tested again here because code can change the field after OnValidate. Only the
  // local copy is replaced, so the error repeats on each call until the field itself is corrected.
  std::string name = saveFileName;
  if (!IsPlainFileName(name)) {
    eng::Log::Error(eng::Format("LevelSaveManager: saveFileName \"{0}\" is not a plain file name; using \"{1}\"", name,
                                DEFAULT_FILE_NAME));
    name = DEFAULT_FILE_NAME;
  }
  return (std::filesystem::path(engine().dataDir()) / name).string();
}

// Save and load both ask this, so an empty key means plain text in both directions.
bool LevelSaveManager::Scrambling() const { return encryptSaveData && !encryptionKey.empty(); }

bool LevelSaveManager::SaveToKeyValueStore(const std::string& text) {
  eng::KeyValueStore& store = engine().store();
  store.SetString(SAVE_KEY, text);
  return store.Save();
}

std::string LevelSaveManager::LoadFromKeyValueStore() const { return engine().store().GetString(SAVE_KEY, ""); }

std::string LevelSaveManager::KeySource() const { return engine().store().path() + " (" + SAVE_KEY + ")"; }

bool LevelSaveManager::SaveToFile(const std::string& text) {
  const std::string path = SaveFilePath();
  std::string error;
  // The result matters beyond the log: only after true does SaveProgress note the file as written
  // by this run.
  if (eng::WriteFileAtomic(path, text, &error)) {
    fileFailures.Succeeded("Saved the level record to " + path);
    return true;
  }
  fileFailures.Failed("Failed to save to file: " + path + ": " + error);
  return false;
}

// Has three outcomes: the text; nothing with `failed` unchanged when the file does not exist;
// nothing with `failed` set to true when it exists but cannot be read, in which case it has
// already been reported and set aside. Callers must start `failed` at false.
std::optional<std::string> LevelSaveManager::LoadFromFile(bool* failed) {
  const std::string path = SaveFilePath();
  std::string text, reason;
  bool missing = false;
  if (eng::ReadWholeFile(path, &text, &reason, &missing)) return text;
  if (!missing) {
    if (failed) *failed = true;
    SetAside(true, "Failed to load from file: " + path + ": " + reason);
  }
  return std::nullopt;
}

void LevelSaveManager::SetAside(bool file, const std::string& message) {
  if (!file) {
    eng::KeyValueStore& store = engine().store();
    // The copy has to be made before the key is deleted. With the key gone, later loads and saves
    // do not meet and report the same bad text again.
    const std::string keep = store.KeepAside(SAVE_KEY, std::string(SAVE_KEY) + ".unreadable");
    store.DeleteKey(SAVE_KEY);
    store.Save();
    eng::Log::Error(message + "; the stored text is kept under \"" + keep + "\" and progress is left as it is");
    return;
  }
  const std::string path = SaveFilePath();
  std::string moved, error;
  if (eng::MoveAsideBadFile(path, &moved, &error)) {
    fileBlocked = false;
    eng::Log::Error(message + "; moved the file to " + moved + " and progress is left as it is");
  } else {
    // Remembered across calls: KeepBadRecords tries the move again at the next save to the file
    // and keeps refusing the write until it works.
    fileBlocked = true;
    eng::Log::Error(message + "; could not move the file aside (" + error + "), so it will not be overwritten");
  }
}

// Unscrambles, parses, then checks the version and finally whether the manager could have reached
// the numbers. A null manager skips the last check. `text` is taken by value because unscrambling
// replaces it.
std::optional<LevelSaveData> LevelSaveManager::Decode(std::string text, const std::string& source,
                                                      const LevelManager* manager, std::string* error) const {
  if (Scrambling()) text = SimpleDecrypt(text, encryptionKey);
  std::map<std::string, std::string> where;
  std::optional<LevelSaveData> record = FromJson(text, source, error, &where);
  if (!record) return record;
  // A record of a later build may hold members or meanings this one does not know: it is kept
  // whole rather than read in part and then overwritten.
  if (record->saveVersion > SAVE_VERSION) {
    if (error)
      *error = (where.count("saveVersion") ? where["saveVersion"] : source) +
               eng::Format(": saveVersion {0} is newer than this build reads ({1})", record->saveVersion, SAVE_VERSION);
    return std::nullopt;
  }
  if (!manager) return record;
  std::string member;
  const std::string problem =
      manager->ProgressProblem(record->currentLevel, record->currentXP, record->totalXP, &member);
  if (problem.empty()) return record;
  // A member absent from the record has no position, yet its initial value can still fail the
  // check; the message then names the source and says the member is missing.
  if (error) *error = (where.count(member) ? where[member] : source + " (" + member + " missing)") + ": " + problem;
  return std::nullopt;
}

// Returns whether the file may be written. The stored key has no say in that, because its bad text
// can be copied to another key and never blocks a save.
bool LevelSaveManager::KeepBadRecords(LevelManager* manager, bool key, bool file) {
  if (key) {
    const eng::KeyValueStore& store = engine().store();
    // Looks at the raw value and not through GetString, so that a value of another type is noticed
    // and kept. Empty text counts as nothing to keep.
    auto it = store.values().find(SAVE_KEY);
    if (it != store.values().end()) {
      std::string error;
      if (!std::holds_alternative<std::string>(it->second))
        SetAside(false, "Failed to load save data: " + KeySource() + ": the record is not text");
      else if (const std::string& text = std::get<std::string>(it->second); !text.empty() &&
                                                                            !Decode(text, KeySource(), manager, &error))
        SetAside(false, "Failed to load save data: " + error);
    }
  }
  if (!file) return true;
  if (fileBlocked) {
    // The bad file could not be moved aside before: try again, and write nothing over it.
    std::string moved, error;
    if (!eng::MoveAsideBadFile(SaveFilePath(), &moved, &error)) return false;
    fileBlocked = false;
    eng::Log::Info("LevelSaveManager: moved the unreadable save file to " + moved);
    return true;
  }
  bool failed = false;
  std::optional<std::string> text = LoadFromFile(&failed);
  // LoadFromFile has already run SetAside, so `fileBlocked` tells whether the unreadable file was
  // moved out of the way.
  if (failed) return !fileBlocked;
  if (!text || text->empty()) return true;
  std::string error;
  std::optional<LevelSaveData> record = Decode(*text, SaveFilePath(), manager, &error);
  if (!record) {
    SetAside(true, "Failed to load save data: " + error);
    return !fileBlocked;
  }
  // A readable record can still need keeping, when it holds progress this start knows nothing
  // about.
  return KeepFromFreshStart(manager, *record);
}

bool LevelSaveManager::KeepFromFreshStart(LevelManager* manager, const LevelSaveData& record) {
  // Preferences that were lost (a damaged prefs.json) start the level manager afresh; the record
  // in the file may then be the only copy of the player's progress. It is moved aside whole before
  // the first record of this start replaces it. A file this run wrote itself is not protected.
  const std::string path = SaveFilePath();
  if (!manager || !manager->StartedFresh() || manager->WroteRecordFile(path)) return true;
  // With equal numbers no progress is lost by overwriting. A file holding level 7 while the
  // manager stands at level 1 goes on to be moved aside.
  if (record.currentLevel == manager->CurrentLevel() && record.currentXP == manager->CurrentXP() &&
      record.totalXP == manager->TotalXP())
    return true;
  const std::string held = eng::Format("level {0}, currentXP {1}, totalXP {2}", record.currentLevel,
                                       record.currentXP, record.totalXP);
  std::string moved, error;
  if (!eng::MoveAsideBadFile(path, &moved, &error, "kept")) {
    eng::Log::Error("LevelSaveManager: " + path + " holds " + held +
                    ", but the level manager started without stored progress, and the file could not be moved aside (" +
                    error + "); it is not overwritten");
    // `fileBlocked` stays false here, so the next save reads the file again and repeats the whole
    // check, including the move.
    return false;
  }
  eng::Log::Warning("LevelSaveManager: " + path + " holds " + held +
                    ", but the level manager started without stored progress; moved the file to " + moved +
                    " before saving this start's record (LoadProgress on a copy of it brings that progress back)");
  return true;
}

// ---------------------------------------------------------------- save and load

void LevelSaveManager::SaveProgress() {
  LevelManager* m = LevelManager::Instance();
  if (!m) return;
  LevelSaveData d;
  d.currentLevel = m->CurrentLevel();
  d.currentXP = m->CurrentXP();
  d.totalXP = m->TotalXP();
  d.lastSaveTime = eng::LocalDateTimeText();
  d.saveVersion = SAVE_VERSION;
  std::string text = ToJson(d);
  if (encryptSaveData && encryptionKey.empty())
    eng::Log::Warning("LevelSaveManager: encryptionKey is empty; the record is saved unscrambled");
  if (Scrambling()) text = SimpleEncrypt(text, encryptionKey);
  const bool toKey = saveLocation == SaveLocation::KeyValueStore || saveLocation == SaveLocation::Both;
  const bool toFile = saveLocation == SaveLocation::PersistentFile || saveLocation == SaveLocation::Both;
  // Leaves before KeepBadRecords, so a location outside the known values touches no stored record.
  if (!toKey && !toFile) return;
  // A stored record that cannot be read is set aside (and reported) before it is replaced.
  const bool fileFree = KeepBadRecords(m, toKey, toFile);
  bool ok = true;
  if (toKey) ok = SaveToKeyValueStore(text);
  if (toFile) {
    // The && keeps SaveToFile from running while the old file must stay. The key has been written
    // by then, so with Both a blocked file does not cost the player that copy.
    const bool written = fileFree && SaveToFile(text);
    // Noted only after a successful write. Noting it earlier would end the protection in
    // KeepFromFreshStart while the file still holds an earlier run's record.
    if (written) m->NoteRecordFileWritten(SaveFilePath());
    // A failure of the key write is carried along, so the success message appears only when each
    // chosen target was written.
    ok = written && ok;
  }
  if (ok) eng::Log::Info("Progress saved at " + d.lastSaveTime);
}

void LevelSaveManager::LoadProgress() {
  std::string text;
  std::string source;
  bool fromFile = false;
  bool readFailed = false;
  auto readFile = [&] {
    // On failure `text` stays empty, which is what the Both case and the check after the switch
    // test.
    if (auto t = LoadFromFile(&readFailed)) text = *t;
    source = SaveFilePath();
    fromFile = true;
  };
  auto readKey = [&] {
    text = LoadFromKeyValueStore();
    source = KeySource();
    fromFile = false;
  };
  switch (saveLocation) {
    case SaveLocation::KeyValueStore:
      readKey();
      break;
    case SaveLocation::PersistentFile:
      readFile();
      break;
    case SaveLocation::Both:
      readFile();
      // The key is consulted only when the file gave no text. The choice is made before decoding,
      // so a file with unusable text is reported and set aside, and the key is not tried in its
      // place.
      if (text.empty()) readKey();
      break;
    default:
      break;
  }
  if (text.empty()) {
    // After a failed read LoadFromFile has already logged the reason, and "not found" would be
    // misleading.
    if (!readFailed) eng::Log::Warning("No save data found");
    return;
  }
  // Asked for only once there is text, because Instance() may create a manager and an empty load
  // should not.
  LevelManager* m = LevelManager::Instance();
  std::string error;
  std::optional<LevelSaveData> record = Decode(text, source, m, &error);
  if (!record) {
    // `fromFile` follows the source actually used, so with Both the copy that failed is the one
    // set aside.
    SetAside(fromFile, "Failed to load save data: " + error);
    return;
  }
  ApplySaveData(*record);
  eng::Log::Info("Progress loaded from " + record->lastSaveTime);
}

void LevelSaveManager::ApplySaveData(const LevelSaveData& data) {
  // RestoreProgress applies the same ProgressProblem check as Decode, raises the manager's events
  // and writes its own stored integers.
  if (LevelManager* m = LevelManager::Instance()) m->RestoreProgress(data.currentLevel, data.currentXP, data.totalXP);
}

// ---------------------------------------------------------------- lifecycle

void LevelSaveManager::OnFirstFrame() {
  // Starts the interval at the current game time, so the first timed save comes a full
  // autoSaveInterval later.
  if (autoSave) lastAutoSaveTime = static_cast<float>(engine().time().time);
}

void LevelSaveManager::OnFrame() {
  if (!autoSave) return;
  const float now = static_cast<float>(engine().time().time);
  if (now - lastAutoSaveTime >= autoSaveInterval) {
    SaveProgress();
    // Set to the current time and not advanced by one interval, so a long gap causes one save and
    // no series to catch up. With interval 60 and the last save at 100, a frame at 250 saves once
    // and the next is due at 310.
    lastAutoSaveTime = now;
  }
}

void LevelSaveManager::OnPause(bool paused) {
  if (paused && autoSave) SaveProgress();
}

void LevelSaveManager::OnFocus(bool focused) {
  if (!focused && autoSave) SaveProgress();
}

void LevelSaveManager::OnDestroy() {
  if (!autoSave) return;
  // While scenes are freed no manager is made for a save: without one there is nothing to save.
  const eng::Scene* scene = object().scene();
  // Existing() is asked because SaveProgress goes through Instance(), which would create a manager
  // object in the middle of the unload. Outside an unload the save goes ahead.
  if (scene && scene->unloading() && !LevelManager::Existing()) return;
  SaveProgress();
}

}  // namespace LevelSystem::Core
