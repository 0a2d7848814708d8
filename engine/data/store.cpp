/*
 * Holds typed values in a sorted map and mirrors them to one JSON file. The constructor builds the
 * path and calls Load, which hands the file's text to ParseText; ToText does the reverse for Save.
 * Getters and setters touch the map alone, so a change reaches disk when Save runs. Load and Save
 * share two pieces of state: a flag for an unusable file still in place, which has to be cleared
 * before a write, and the text and stamp last seen on disk, which let an identical save be
 * skipped. Free functions at the end choose the data folder and format local time.
 */
#include "engine/data/store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/data/json.h"

namespace eng {
namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "prefs.json";
// The order matches the alternatives of Value (int, float, string): ToText uses the variant's
// index to pick a section, and ParseText picks its type check by the same number. Reordering one
// without the other would file values under the wrong name.
constexpr const char* kSections[] = {"ints", "floats", "strings"};

std::string PosText(const JsonDoc& doc, const std::string& pointer) {
  const JsonPos pos = doc.PosOf(pointer);
  if (pos.line <= 0) return doc.file;
  return doc.file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

// A JSON string literal; invalid UTF-8 (which the setters never let in) is replaced, not thrown.
std::string Quote(std::string_view s) {
  return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shortest number text that reads back (through a double, as our reader does) as exactly `f`.
std::string FloatText(float f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  std::string text(buf, r.ptr);
  double back = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
  // The sign is compared separately because -0.0f == 0.0f, so the value test alone would accept a
  // lost minus.
  if (ec != std::errc() || static_cast<float>(back) != f ||
      std::signbit(static_cast<float>(back)) != std::signbit(f)) {
    // Double rounding could in theory pick the neighbouring float; the double's own shortest text
    // is always exact.
    r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
    text.assign(buf, r.ptr);
  }
  // Keep it a floating-point number for readers that distinguish ("-0" would read as integer 0).
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// path_ has to be set before Load uses it. "saves" and "saves/" both give "saves/prefs.json"; an
// empty folder gives the bare name, relative to the working directory.
KeyValueStore::KeyValueStore(std::string dataDir) : dataDir_(std::move(dataDir)) {
  if (dataDir_.empty()) {
    path_ = kFileName;
  } else if (dataDir_.back() == '/') {
    path_ = dataDir_ + kFileName;
  } else {
    path_ = dataDir_ + "/" + kFileName;
  }
  Load();
}

// Checks on the file as a whole come before any entry is read, so a result with ok false carries
// no values. After them a bad entry costs just itself.
KeyValueStore::ParseResult KeyValueStore::ParseText(std::string_view text, const std::string& file) {
  ParseResult result;
  std::string error;
  std::optional<JsonDoc> doc = ParseJson(text, file, &error);
  if (!doc) {
    result.error = error;
    return result;
  }
  const Json& root = doc->root;
  if (!root.is_object()) {
    result.error = PosText(*doc, "") + ": the file must hold a JSON object";
    return result;
  }
  auto version = root.find("version");
  if (version == root.end()) {
    result.error = PosText(*doc, "") + ": \"version\" is missing (expected 1)";
    return result;
  }
  // The type test comes first because get would throw on a string. 1.0 is refused too, as it
  // parses as a floating-point number.
  if (!version->is_number_integer() || version->get<int64_t>() != 1) {
    result.error = PosText(*doc, "/version") + ": unsupported \"version\" " +
                   version->dump(-1, ' ', false, Json::error_handler_t::replace) + " (expected 1)";
    return result;
  }
  // A missing section passes. The entry loop below depends on this check when it walks each
  // section's items as keys and values.
  for (const char* section : kSections) {
    auto it = root.find(section);
    if (it != root.end() && !it->is_object()) {
      result.error = PosText(*doc, std::string("/") + section) + ": \"" + section + "\" must be an object";
      return result;
    }
  }
  for (const auto& [name, value] : root.items()) {
    if (name == "version") continue;
    if (name == "ints" || name == "floats" || name == "strings") continue;
    // Without the escape, a name holding "/" or "~" would point at some other place in the
    // document.
    result.warnings.push_back(PosText(*doc, "/" + JsonPointerEscape(name)) + ": ignoring unknown member " +
                              Quote(name));
  }

  std::map<std::string, const char*, std::less<>> sectionOf;
  for (int s = 0; s < 3; ++s) {
    const char* section = kSections[s];
    auto it = root.find(section);
    if (it == root.end()) continue;
    for (const auto& item : it->items()) {
      const std::string& key = item.key();
      const Json& value = item.value();
      const std::string pointer = std::string("/") + section + "/" + JsonPointerEscape(key);
      auto skip = [&](const std::string& why) {
        result.entryErrors.push_back(PosText(*doc, pointer) + ": skipped \"" + section + "\" entry " +
                                     Quote(key) + ": " + why);
      };
      if (auto prev = sectionOf.find(key); prev != sectionOf.end()) {
        skip(std::string("the key is already in \"") + prev->second + "\"");
        continue;
      }
      if (s == 0) {
        if (!value.is_number_integer()) {
          skip("expected an integer");
          continue;
        }
        const int64_t v = value.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          skip("integer out of 32-bit range");
          continue;
        }
        result.values.emplace(key, static_cast<int>(v));
      } else if (s == 1) {
        if (!value.is_number()) {
          skip("expected a number");
          continue;
        }
        double d = value.get<double>();
        // Anything below FLT_MAX + half an ulp rounds to a finite float ("3.4028235e38" is FLT_MAX).
        constexpr double kFloatLimit = 0x1.ffffffp+127;
        if (!(std::fabs(d) < kFloatLimit)) {
          skip("number out of float range");
          continue;
        }
        // Values between FLT_MAX and the limit are clamped, so the cast gets a number within
        // float's range. The text 3.4028235e38 is slightly above FLT_MAX as a double and becomes
        // FLT_MAX; copysign does the same for the negative side.
        if (std::fabs(d) > static_cast<double>(FLT_MAX)) d = std::copysign(static_cast<double>(FLT_MAX), d);
        result.values.emplace(key, static_cast<float>(d));
      } else {
        if (!value.is_string()) {
          skip("expected a string");
          continue;
        }
        result.values.emplace(key, value.get<std::string>());
      }
      // Recorded once the entry is accepted, so a skipped one does not claim its key: with "a":
      // 1.5 under both "ints" and "floats", the first is skipped and the second loads.
      sectionOf.emplace(key, section);
    }
  }
  result.ok = true;
  return result;
}

// One pass fills a buffer per section; as the map is sorted by key, each buffer comes out sorted
// too. The separator goes before an entry, so none trails the last. An empty section becomes {} on
// one line.
std::string KeyValueStore::ToText(const Map& values) {
  std::string sections[3];
  for (const auto& [key, value] : values) {
    const size_t index = value.index();
    std::string& out = sections[index];
    out += out.empty() ? "\n" : ",\n";
    out += "    ";
    out += Quote(key);
    out += ": ";
    if (index == 0) {
      out += std::to_string(std::get<int>(value));
    } else if (index == 1) {
      out += FloatText(std::get<float>(value));
    } else {
      out += Quote(std::get<std::string>(value));
    }
  }
  std::string text = "{\n  \"version\": 1";
  for (int i = 0; i < 3; ++i) {
    text += ",\n  \"";
    text += kSections[i];
    text += "\": {";
    if (!sections[i].empty()) {
      text += sections[i];
      text += "\n  ";
    }
    text += "}";
  }
  text += "\n}\n";
  return text;
}

void KeyValueStore::Load() {
  std::string text, reason;
  bool missing = false;
  ParseResult parsed;
  if (ReadWholeFile(path_, &text, &reason, &missing)) {
    parsed = ParseText(text, path_);
  } else if (missing) {
    return;
  } else {
    parsed.error = path_ + ": cannot read file (" + reason + ")";
  }
  if (!parsed.ok) {
    std::string newPath, moveError;
    if (MoveAside(&newPath, &moveError)) {
      Log::Error("Preferences not loaded: " + parsed.error + "; moved the file to " + newPath +
                 " and started with empty preferences");
    } else {
      // Save reads this flag and tries the move again before it writes.
      badFilePending_ = true;
      Log::Error("Preferences not loaded: " + parsed.error + "; could not move the file aside (" + moveError +
                 "); started with empty preferences and will not overwrite it");
    }
    return;
  }
  // If the stamp cannot be taken, the next Save simply writes. The raw text is kept even when
  // entries were skipped: ToText then gives a different text, so that Save rewrites the file.
  onDiskKnown_ = StampFile(path_, &onDiskStamp_);
  if (onDiskKnown_) onDiskText_ = std::move(text);
  for (const std::string& w : parsed.warnings) Log::Warning("Preferences: " + w);
  for (const std::string& e : parsed.entryErrors) Log::Error("Preferences: " + e);
  values_ = std::move(parsed.values);
}

bool KeyValueStore::MoveAside(std::string* newPath, std::string* error) {
  return MoveAsideBadFile(path_, newPath, error);
}

bool KeyValueStore::Save() {
  if (memoryOnly_) return true;
  // errno is read just after access has failed. Another failure, such as a folder that denies
  // access, doesn't prove the file gone, so the flag stays.
  if (badFilePending_ && ::access(path_.c_str(), F_OK) != 0 && errno == ENOENT) {
    badFilePending_ = false;  // someone removed the bad file: nothing left to protect
  }
  if (badFilePending_) {
    std::string newPath, moveError;
    if (!MoveAside(&newPath, &moveError)) {
      failures_.Failed("Preferences not saved: the unreadable " + path_ + " could not be moved aside (" +
                       moveError + ")");
      return false;
    }
    badFilePending_ = false;
    Log::Info("Preferences: moved the unreadable file to " + newPath);
  }
  std::string text = ToText(values_);
  FileStamp now;
  // The stamp is taken last, so the disk is consulted just when the texts match.
  if (onDiskKnown_ && text == onDiskText_ && StampFile(path_, &now) && now == onDiskStamp_) {
    failures_.Succeeded("Preferences saved to " + path_);
    return true;  // the file holds these very bytes already
  }
  // Cleared before the write, so that after a failure the next Save tries again instead of
  // trusting an old match.
  onDiskKnown_ = false;
  std::string error;
  if (!WriteFileAtomic(path_, text, &error)) {
    failures_.Failed("Preferences not saved to " + path_ + ": " + error);
    return false;
  }
  onDiskKnown_ = StampFile(path_, &onDiskStamp_);
  if (onDiskKnown_) onDiskText_ = std::move(text);
  failures_.Succeeded("Preferences saved to " + path_);
  return true;
}

// There is no conversion between types: a key set with SetFloat to 2.0 gives `def` here.
int KeyValueStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string KeyValueStore::GetString(const std::string& key, std::string def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

namespace {
bool CheckKey(const std::string& key) {
  if (IsValidUtf8(key)) return true;
  Log::Warning("Preferences: refusing a key that is not valid UTF-8 " + Quote(key));
  return false;
}
}  // namespace

void KeyValueStore::SetInt(const std::string& key, int value) {
  if (!CheckKey(key)) return;
  values_.insert_or_assign(key, value);
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  if (!CheckKey(key)) return;
  // FloatText would turn these into text that is not JSON, and the whole file would be refused at
  // the next load.
  if (!std::isfinite(value)) {
    Log::Warning("Preferences: refusing to store " + std::string(std::isnan(value) ? "NaN" : "an infinity") +
                 " under " + Quote(key) + "; keeping the old value");
    return;
  }
  values_.insert_or_assign(key, value);
}

void KeyValueStore::SetString(const std::string& key, std::string value) {
  if (!CheckKey(key)) return;
  if (!IsValidUtf8(value)) {
    Log::Warning("Preferences: refusing a string that is not valid UTF-8 under " + Quote(key) +
                 "; keeping the old value");
    return;
  }
  values_.insert_or_assign(key, std::move(value));
}

bool KeyValueStore::HasKey(const std::string& key) const {
  return values_.find(key) != values_.end();
}

// If `base` holds 5 and `from` holds 7, the copy goes under "<base>-2"; a second call finds 7
// there and returns that key. Values of different types count as different, so int 1 does not
// match float 1.0. The result is also empty when the new key is not valid UTF-8.
std::string KeyValueStore::KeepAside(const std::string& from, const std::string& base) {
  auto it = values_.find(from);
  if (it == values_.end()) return {};
  for (int n = 1;; ++n) {
    const std::string key = n == 1 ? base : base + "-" + std::to_string(n);
    auto kept = values_.find(key);
    if (kept == values_.end()) {
      if (!CheckKey(key)) return {};
      values_.emplace(key, Value(it->second));
      return key;
    }
    if (kept->second == it->second) return key;  // this very value is kept already
  }
}

// Also false when `to` is not valid UTF-8; nothing changes then.
bool KeyValueStore::CopyKey(const std::string& from, const std::string& to) {
  auto it = values_.find(from);
  if (it == values_.end() || !CheckKey(to)) return false;
  values_.insert_or_assign(to, Value(it->second));
  return true;
}

void KeyValueStore::DeleteKey(const std::string& key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/traproad";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
    home = h;
  } else {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
    // pw_dir points into buf, hence the copy into home within this block.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return "./traproad-data";
  // A home of "/" becomes empty here and yields "/.local/share/..." without a double slash.
  if (home.back() == '/') home.pop_back();
  return home + "/.local/share/traproad";
}

std::string LocalDateTimeText() {
  return LocalTimeText("%Y-%m-%d %H:%M:%S");
}
std::string LocalDateText() {
  return LocalTimeText("%Y-%m-%d");
}

}  // namespace eng
