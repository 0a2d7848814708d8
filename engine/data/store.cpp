#include "engine/data/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/data/json.h"

namespace eng {
namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "prefs.json";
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

std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr && gmtime_r(&now, &tm) == nullptr) return "unknown";
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FsyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc = ::fsync(fd);
  // Some file systems cannot sync directories; the rename is still as durable as they allow.
  if (rc != 0 && (errno == EINVAL || errno == ENOTSUP)) rc = 0;
  ::close(fd);
  return rc == 0;
}

// Renames `from` to `to` only if `to` does not exist. Sets errno to EEXIST when it does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(SYS_renameat2)
  constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kRenameNoReplace) == 0) {
    return true;
  }
  if (errno != ENOSYS && errno != EINVAL) return false;
#endif
  // Fallback: a hard link fails if the target exists; then drop the old name.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // No hard links here (or `from` is a directory): check, then rename. Racy, but only against
  // another process creating the same .bad- name in the same second.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Reads a whole file. Returns false with errno-based `reason` on failure; `missing` tells ENOENT.
bool ReadFile(const std::string& path, std::string* text, std::string* reason, bool* missing) {
  *missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT || errno == ENOTDIR;
    *reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *reason = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
    ::close(fd);
    return false;
  }
  char buffer[16384];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      *reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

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
  if (!version->is_number_integer() || version->get<int64_t>() != 1) {
    result.error = PosText(*doc, "/version") + ": unsupported \"version\" " +
                   version->dump(-1, ' ', false, Json::error_handler_t::replace) + " (expected 1)";
    return result;
  }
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
        if (std::fabs(d) > static_cast<double>(FLT_MAX)) d = std::copysign(static_cast<double>(FLT_MAX), d);
        result.values.emplace(key, static_cast<float>(d));
      } else {
        if (!value.is_string()) {
          skip("expected a string");
          continue;
        }
        result.values.emplace(key, value.get<std::string>());
      }
      sectionOf.emplace(key, section);
    }
  }
  result.ok = true;
  return result;
}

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
  if (ReadFile(path_, &text, &reason, &missing)) {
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
      badFilePending_ = true;
      Log::Error("Preferences not loaded: " + parsed.error + "; could not move the file aside (" + moveError +
                 "); started with empty preferences and will not overwrite it");
    }
    return;
  }
  for (const std::string& w : parsed.warnings) Log::Warning("Preferences: " + w);
  for (const std::string& e : parsed.entryErrors) Log::Error("Preferences: " + e);
  values_ = std::move(parsed.values);
}

bool KeyValueStore::MoveAside(std::string* newPath, std::string* error) {
  const std::string base = path_ + ".bad-" + LocalTimeText("%Y%m%d-%H%M%S");
  for (int n = 1; n <= 1000; ++n) {
    const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(path_, candidate)) {
      FsyncDirectory(dataDir_.empty() ? "." : dataDir_);
      *newPath = candidate;
      return true;
    }
    if (errno != EEXIST) {
      *error = std::string(std::strerror(errno)) + " renaming to " + candidate;
      return false;
    }
  }
  *error = "every name " + base + "-N is taken";
  return false;
}

bool KeyValueStore::Save() {
  if (badFilePending_ && ::access(path_.c_str(), F_OK) != 0 && errno == ENOENT) {
    badFilePending_ = false;  // someone removed the bad file: nothing left to protect
  }
  if (badFilePending_) {
    std::string newPath, moveError;
    if (!MoveAside(&newPath, &moveError)) {
      Log::Error("Preferences not saved: the unreadable " + path_ + " could not be moved aside (" +
                 moveError + ")");
      return false;
    }
    badFilePending_ = false;
    Log::Info("Preferences: moved the unreadable file to " + newPath);
  }
  const std::string dir = dataDir_.empty() ? "." : dataDir_;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("Preferences not saved: cannot create directory " + dir + " for " + path_ + " (" +
               ec.message() + ")");
    return false;
  }
  const std::string tmp = path_ + ".tmp";
  const std::string text = ToText(values_);
  auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    ::unlink(tmp.c_str());
    Log::Error("Preferences not saved to " + path_ + ": " + what + " (" + reason + ")");
    return false;
  };
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + tmp);
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return fail("cannot write " + tmp);
  }
  if (::close(fd) != 0) return fail("cannot write " + tmp);
  if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail("cannot rename " + tmp + " to " + path_);
  if (!FsyncDirectory(dir)) {
    Log::Error("Preferences saved to " + path_ + " but syncing " + dir + " failed (" + std::strerror(errno) +
               "); the change may not survive a power loss");
    return false;
  }
  return true;
}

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
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return "./traproad-data";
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
