#pragma once
// Writes the level manager's progress as one JSON record to the key-value store ("LevelSystem_
// SaveData", then the store is flushed), to a file in the persistent data folder, or to both, and
// reads it back. Independent of the manager's own stored integers.
//
// Record (pretty-printed, members in this order): currentLevel, currentXP, totalXP, lastSaveTime
// ("yyyy-MM-dd HH:mm:ss", local time), saveVersion (1), playerName (""), playTime (0). Members
// missing on reading keep these defaults. Loading restores level, XP and total.
//
// A bad record is never lost: text that is not a JSON object, a member of the wrong type, a
// saveVersion above SAVE_VERSION (a later build's layout, which this one would read in part and
// overwrite), or progress no operation of the level manager reaches (see
// LevelManager::ProgressProblem: a level outside 1..maxLevel; XP below 0 or a total below the XP
// while the rules only ever add XP) is reported once as "Failed to load save data:
// <file:line:col>: <member> <value> is ..." and set aside, and progress is left as it is. A file
// that cannot be read (a folder in its place, no permission) is "Failed to load from file: <path>:
// <reason>" and set aside too. Setting aside renames the file to "<saveFileName>.bad-YYYYMMDD-HHMMSS"
// (never replacing a file; while the rename fails the file is not written) or copies the store's
// key to "LevelSystem_SaveData.unreadable" ("-2", "-3", ... for later ones: each is kept). Every
// save checks the record it is about to replace in this way first, so a bad record that is never
// loaded is not overwritten either.
//
// A level manager that started without stored progress (a first run, or a damaged prefs.json)
// would otherwise replace a good record file holding the player's progress with its fresh one:
// before the first such save the file is moved to "<saveFileName>.kept-YYYYMMDD-HHMMSS" with a
// warning (LoadProgress on a copy of it brings the progress back). Files this run wrote are not
// moved again.
//
// With encryptSaveData the text is scrambled: each UTF-16 unit XOR the key's unit (repeating key),
// as UTF-8, in Base64. This hides the record from casual reading; it is not protection. Text that
// is not Base64 is read as it is, so plain records still load. Scrambling needs a non-empty key;
// with an empty one the record is written plain (with a warning).
//
// saveFileName must be a plain file name (no folders, not "." or ".."); any other is an error and
// "levelsave.json" is used. The file is replaced as the store replaces prefs.json
// (eng::WriteFileAtomic: temporary file, synced, renamed, folder synced), so a crash or a failed
// write leaves the previous or the new record whole. "Progress saved at <time>" is logged only
// when every write succeeded. A file write that keeps failing is reported once, again when its
// error changes, and when a write succeeds again, with the count of failed writes.
//
// With autoSave: a save every autoSaveInterval seconds of game time, counted from the first
// frame, and on pause, focus loss and destruction.
#include <map>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/data/files.h"

namespace LevelSystem::Core {

class LevelManager;

struct LevelSaveData {
  int currentLevel = 0;
  int currentXP = 0;
  int totalXP = 0;
  std::string lastSaveTime;
  int saveVersion = 1;
  std::string playerName;
  float playTime = 0;
};

class LevelSaveManager : public eng::Component {
 public:
  enum class SaveLocation { KeyValueStore = 0, PersistentFile = 1, Both = 2 };
  static constexpr const char* SAVE_KEY = "LevelSystem_SaveData";
  static constexpr const char* DEFAULT_FILE_NAME = "levelsave.json";
  // The record layout this build writes and the newest it reads.
  static constexpr int SAVE_VERSION = 1;
  static void Reflect(eng::TypeBuilder<LevelSaveManager>& t);

  void SaveProgress();
  void LoadProgress();

  // The record as stored before scrambling, and back (error text in `error`; `where` gets
  // "file:line:col (at /member)" of each member read).
  static std::string ToJson(const LevelSaveData& data);
  static std::optional<LevelSaveData> FromJson(const std::string& text, const std::string& source, std::string* error,
                                               std::map<std::string, std::string>* where = nullptr);
  // The scramble; Decrypt hands text that does not decode back unchanged. The key must not be empty.
  static std::string SimpleEncrypt(const std::string& text, const std::string& key);
  static std::string SimpleDecrypt(const std::string& text, const std::string& key);

  // Full path of the save file.
  std::string SaveFilePath() const;

  // ---- designer settings
  // Save Settings
  SaveLocation saveLocation = SaveLocation::KeyValueStore;
  std::string saveFileName = DEFAULT_FILE_NAME;
  bool encryptSaveData = false;
  std::string encryptionKey = "TrapRoadLvlKey16";
  // Auto Save
  bool autoSave = true;
  float autoSaveInterval = 60;

  void OnValidate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPause(bool paused) override;
  void OnFocus(bool focused) override;
  void OnDestroy() override;

 private:
  void ApplySaveData(const LevelSaveData& data);
  bool SaveToKeyValueStore(const std::string& text);
  std::string LoadFromKeyValueStore() const;
  std::string KeySource() const;
  bool SaveToFile(const std::string& text);
  // The file's text; nothing when it does not exist or cannot be read (then reported, set aside
  // and `failed` set).
  std::optional<std::string> LoadFromFile(bool* failed);
  bool Scrambling() const;
  // Unscrambles and reads a stored text and checks it against the manager (when there is one).
  std::optional<LevelSaveData> Decode(std::string text, const std::string& source, const LevelManager* manager,
                                      std::string* error) const;
  // Reports and sets aside a bad record: the file's (file) or the store key's.
  void SetAside(bool file, const std::string& message);
  // Before a save: sets aside the stored records about to be replaced that are bad. False when the
  // file must not be written (a bad file that could not be moved aside).
  bool KeepBadRecords(LevelManager* manager, bool key, bool file);
  // Before a save over a good record in the file: when the level manager started without stored
  // progress and the record holds other progress, moves the file aside. False when it had to be
  // kept but could not be moved (the file is then not written).
  bool KeepFromFreshStart(LevelManager* manager, const LevelSaveData& record);

  float lastAutoSaveTime = 0;
  bool fileBlocked = false;  // a bad save file could not be moved aside yet
  eng::RepeatedFailureLog fileFailures;
};

}  // namespace LevelSystem::Core

ENG_ENUM(LevelSystem::Core::LevelSaveManager::SaveLocation,
         {LevelSystem::Core::LevelSaveManager::SaveLocation::KeyValueStore, "KeyValueStore"},
         {LevelSystem::Core::LevelSaveManager::SaveLocation::PersistentFile, "PersistentFile"},
         {LevelSystem::Core::LevelSaveManager::SaveLocation::Both, "Both"});
