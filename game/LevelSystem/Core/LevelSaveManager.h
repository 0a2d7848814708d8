#pragma once
// Writes the level manager's progress as one JSON record to the key-value store ("LevelSystem_
// SaveData", then the store is flushed), to a file in the persistent data folder, or to both, and
// reads it back. Independent of the manager's own stored integers.
//
// Record (pretty-printed, members in this order): currentLevel, currentXP, totalXP, lastSaveTime
// ("yyyy-MM-dd HH:mm:ss", local time), saveVersion (1), playerName (""), playTime (0). Members
// missing on reading keep these defaults; a member of the wrong type, text that is not a JSON
// object, or a level outside 1..maxLevel is the error "Failed to load save data: <reason>" naming
// the source and the member, and nothing is applied. Loading restores level, XP and total.
//
// With encryptSaveData the text is scrambled: each UTF-16 unit XOR the key's unit (repeating key),
// as UTF-8, in Base64. This hides the record from casual reading; it is not protection. Text that
// is not Base64 is read as it is, so plain records still load. Scrambling needs a non-empty key;
// with an empty one the record is written plain (with a warning).
//
// saveFileName must be a plain file name (no folders, not "." or ".."); any other is an error and
// "levelsave.json" is used. The file is replaced atomically (temporary file, then rename), so a
// failed write leaves the previous file whole. "Progress saved at <time>" is logged only when
// every write succeeded.
//
// With autoSave: a save every autoSaveInterval seconds of game time, counted from the first
// frame, and on pause, focus loss and destruction.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace LevelSystem::Core {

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
  static void Reflect(eng::TypeBuilder<LevelSaveManager>& t);

  void SaveProgress();
  void LoadProgress();

  // The record as stored before scrambling, and back (error text in `error`).
  static std::string ToJson(const LevelSaveData& data);
  static std::optional<LevelSaveData> FromJson(const std::string& text, const std::string& source, std::string* error);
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
  bool ApplySaveData(const LevelSaveData& data, std::string* error);
  bool SaveToKeyValueStore(const std::string& text);
  std::string LoadFromKeyValueStore() const;
  bool SaveToFile(const std::string& text);
  std::optional<std::string> LoadFromFile() const;
  bool Scrambling() const;

  float lastAutoSaveTime = 0;
};

}  // namespace LevelSystem::Core

ENG_ENUM(LevelSystem::Core::LevelSaveManager::SaveLocation,
         {LevelSystem::Core::LevelSaveManager::SaveLocation::KeyValueStore, "KeyValueStore"},
         {LevelSystem::Core::LevelSaveManager::SaveLocation::PersistentFile, "PersistentFile"},
         {LevelSystem::Core::LevelSaveManager::SaveLocation::Both, "Both"});
