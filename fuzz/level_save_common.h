// Checks shared by the level save record's fuzz targets.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "LevelSystem/Core/LevelSaveManager.h"
#include "engine/data/json.h"

namespace level_save_fuzz {

using LevelSystem::Core::LevelSaveData;
using LevelSystem::Core::LevelSaveManager;

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The key a new save manager scrambles with.
inline std::string DefaultKey() { return LevelSaveManager().encryptionKey; }

inline bool SameRecord(const LevelSaveData& a, const LevelSaveData& b) {
  return a.currentLevel == b.currentLevel && a.currentXP == b.currentXP && a.totalXP == b.totalXP &&
         a.lastSaveTime == b.lastSaveTime && a.saveVersion == b.saveVersion && a.playerName == b.playerName &&
         std::memcmp(&a.playTime, &b.playTime, sizeof a.playTime) == 0;
}

// Reads `text` as a record: it is read or refused with an error naming the source; a record that
// is read is written and read back unchanged, plain and scrambled.
inline void CheckRecordText(const std::string& text) {
  std::string error;
  std::map<std::string, std::string> where;
  const std::optional<LevelSaveData> record = LevelSaveManager::FromJson(text, "fuzz.json", &error, &where);
  if (!record) {
    Check(error.rfind("fuzz.json", 0) == 0);
    return;
  }
  for (const auto& [member, at] : where) Check(at.rfind("fuzz.json:", 0) == 0);
  // Invalid UTF-8 in a string is written replaced, so only valid text can come back the same.
  if (!eng::IsValidUtf8(record->lastSaveTime) || !eng::IsValidUtf8(record->playerName)) return;
  const std::string written = LevelSaveManager::ToJson(*record);
  std::optional<LevelSaveData> back = LevelSaveManager::FromJson(written, "again.json", &error);
  Check(back && SameRecord(*back, *record));
  // A key of 7-bit characters only flips the low bits of each unit, so scrambling is undone exactly.
  const std::string key = DefaultKey();
  const std::string scrambled = LevelSaveManager::SimpleEncrypt(written, key);
  Check(scrambled.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
        std::string::npos);
  Check(LevelSaveManager::SimpleDecrypt(scrambled, key) == written);
}

}  // namespace level_save_fuzz
