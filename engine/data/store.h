// Persistent key-value store for player preferences and small saved state.
//
// File format (dataDir/prefs.json, UTF-8 JSON):
//
//   {
//     "version": 1,
//     "ints": {"bestScore": 1200},
//     "floats": {"musicVolume": 0.8},
//     "strings": {"playerName": "Ann"}
//   }
//
//   - "version" must be the integer 1.
//   - "ints" maps keys to integers in the 32-bit signed range, written without fraction or exponent.
//   - "floats" maps keys to finite numbers; each is read as the nearest 32-bit float. The writer
//     emits the shortest text that reads back as the exact same float (e.g. 0.1f is "0.1", -0.0f is
//     "-0.0"), so values round-trip bit for bit.
//   - "strings" maps keys to strings.
//   - Each section is optional on reading; the writer always writes all four members in the order
//     above, with the keys of each section sorted by byte value, two-space indented, and a final
//     newline. Unknown top-level members are ignored with a warning (and dropped on the next save).
//   - A key lives in at most one section: one key holds one value of one type.
//
// Reading (in the constructor):
//   - No file: the store starts empty, nothing is logged.
//   - A file that cannot be read, is not strict JSON (see engine/data/json.h), is not an object,
//     has a missing or different "version", or has a section that is not an object: ONE error is
//     logged naming the file and the position or field, the file is renamed to
//     "prefs.json.bad-YYYYMMDD-HHMMSS" (local time; "-2", "-3", ... appended when that name is taken;
//     an existing file is never replaced), and the store starts empty. If the rename fails, the
//     store still starts empty and Save() retries the rename first, refusing to write while the bad
//     file would be overwritten.
//   - A single entry of the wrong type or range (e.g. "ints": {"a": 1.5} or {"a": 3000000000}),
//     or a key that already appeared in an earlier section (sections are read ints, floats,
//     strings): that entry is skipped with one error naming the file, line:column and key; the
//     other entries load, the file is left in place, and the next Save() writes it without them.
//
// Writing: nothing reaches disk until Save(). Save() replaces prefs.json through WriteFileAtomic
// (engine/data/files.h: creates dataDir if missing, writes a temporary file of its own beside
// prefs.json, fsyncs it, renames it over prefs.json and fsyncs the directory), so after a crash or power loss prefs.json holds either
// the previous or the new contents in full. A Save() whose text is the very text prefs.json held at
// this store's last successful read or write, while the file is still that one (same device, inode,
// size and modification time), writes nothing and returns true: a scene load that saves unchanged
// settings costs no write, no fsync and, in the browser, no sync of the stored folder. A file that
// was replaced, edited or removed meanwhile is written again. The destructor does not save.
//
// Values that cannot be stored faithfully are refused: SetFloat with NaN or an infinity, and any
// Set call whose key or string value is not valid UTF-8, logs a warning and keeps the old value.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/data/files.h"

namespace eng {

class KeyValueStore {
 public:
  using Value = std::variant<int, float, std::string>;
  using Map = std::map<std::string, Value, std::less<>>;

  // Reads dataDir/prefs.json if present (see the reading rules above).
  explicit KeyValueStore(std::string dataDir);
  // A store that lives in memory only: no file is read, and Save() writes nothing.
  struct InMemory {};
  explicit KeyValueStore(InMemory) : memoryOnly_(true) {}

  // Each getter returns `def` when the key is missing or holds a value of another type.
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, std::string def = "") const;

  // Each setter replaces whatever the key held, whatever its type.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);  // non-finite: refused with a warning
  void SetString(const std::string& key, std::string value);

  bool HasKey(const std::string& key) const;
  // Puts a copy of the value of `from`, whatever its type, under `to`; false when `from` is absent.
  bool CopyKey(const std::string& from, const std::string& to);
  // Keeps a copy of the value of `from` under `base`, or, when that key holds another value, under
  // the first of "<base>-2", "<base>-3", ... that is free: earlier kept values are never replaced,
  // and a value kept already is not kept twice. Returns the key that holds the copy; empty when
  // `from` is absent.
  std::string KeepAside(const std::string& from, const std::string& base);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the store to disk atomically. Returns false and logs an error naming the file on failure
  // (the previous file is then untouched). A failure that repeats is logged once, again when its
  // message changes, and the first success after it says how many saves failed
  // (RepeatedFailureLog, engine/data/files.h).
  bool Save();

  const std::string& path() const { return path_; }
  const std::string& dataDir() const { return dataDir_; }
  const Map& values() const { return values_; }

  // The file reader, without touching disk or logging. `file` names the text in messages.
  struct ParseResult {
    bool ok = false;                       // false: the whole file is unusable, `error` says why
    std::string error;                     // "file:line:col: message" (or "file: message")
    Map values;                            // entries read (empty unless ok)
    std::vector<std::string> entryErrors;  // one message per skipped entry
    std::vector<std::string> warnings;     // e.g. unknown top-level members
  };
  static ParseResult ParseText(std::string_view text, const std::string& file);

  // The file writer: the exact text Save() writes for `values`. Keys and strings must be valid UTF-8
  // and floats finite (the setters guarantee both).
  static std::string ToText(const Map& values);

 private:
  void Load();
  // Renames the bad prefs.json to a new .bad- name; false with `error` set on failure.
  bool MoveAside(std::string* newPath, std::string* error);

  std::string dataDir_;
  std::string path_;
  Map values_;
  bool memoryOnly_ = false;
  bool badFilePending_ = false;  // a corrupt prefs.json could not be moved aside yet
  // What prefs.json held at the last successful read or write, and which file it was then.
  bool onDiskKnown_ = false;
  std::string onDiskText_;
  FileStamp onDiskStamp_;
  RepeatedFailureLog failures_;
};

// Where the game keeps its data: $XDG_DATA_HOME/traproad when XDG_DATA_HOME is set to an absolute
// path, else $HOME/.local/share/traproad (HOME from the environment, else the user database), else
// "./traproad-data".
std::string DefaultDataDir();

// Local date and time as "2026-12-30 07:30:00", and the date alone as "2026-12-30".
std::string LocalDateTimeText();
std::string LocalDateText();

}  // namespace eng
