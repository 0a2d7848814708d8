#include "engine/data/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace {

// In the browser the files live in the page's memory: nothing written reaches a disk until the
// page copies the data folder to its storage, after the call into the game has returned
// (web/index.html), so a sync has nothing to wait for and its file system has none to do. And
// every run there has the same process id, so no temporary file could be told to be a dead
// writer's: the sweep would read the folder and remove nothing. A write there is the temporary
// file, written, closed and renamed into place, which still keeps a failed write from replacing
// the file; both are skipped.
#ifdef __EMSCRIPTEN__
constexpr bool kFilesInMemory = true;
#else
constexpr bool kFilesInMemory = false;
#endif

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

std::string FolderOf(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

bool FsyncDirectory(const std::string& dir) {
  if (kFilesInMemory) return true;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int rc = ::fsync(fd);
  // Some file systems cannot sync directories; the rename is still as durable as they allow.
  if (rc != 0 && (errno == EINVAL || errno == ENOTSUP)) rc = 0;
  const int err = errno;
  ::close(fd);
  errno = err;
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


// "<path>.tmp-<pid>-<count>-<stamp>": the process id and a per-process count keep writers of one
// machine apart; the clock's stamp makes the name hard to guess, so names planted in advance
// only cost a retry.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned long> count{0};
  const unsigned long n = ++count;
  const auto stamp = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^
      std::chrono::system_clock::now().time_since_epoch().count());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld-%lu-%llx", static_cast<long>(::getpid()), n, stamp);
  return TemporaryPrefix(path) + buf;
}

// A writer killed between creating its temporary file and renaming it leaves the file behind.
// Those of processes that no longer run are removed (once per file and process); a live writer's,
// or one whose writer cannot be told, is left alone.
void SweepDeadWritersTemporaries(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(path).second) return;
  }
  const std::filesystem::path p(path);
  const std::string prefix = std::filesystem::path(TemporaryPrefix(path)).filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(p.has_parent_path() ? p.parent_path() : std::filesystem::path("."), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != '-' || pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}
}  // namespace

std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr && gmtime_r(&now, &tm) == nullptr) return "unknown";
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

bool StampFile(const std::string& path, FileStamp* stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp->device = static_cast<unsigned long long>(st.st_dev);
  stamp->inode = static_cast<unsigned long long>(st.st_ino);
  stamp->size = static_cast<long long>(st.st_size);
  stamp->modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
  stamp->modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
  stamp->regular = S_ISREG(st.st_mode);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* text, std::string* reason, bool* missing) {
  *missing = false;
  text->clear();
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

bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error) {
  const std::string dir = FolderOf(path);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create the folder " + dir + " (" + ec.message() + ")";
    return false;
  }
  if (!kFilesInMemory) SweepDeadWritersTemporaries(path);
  // A name of this write's own, made only if nothing (a file, a link) is there yet: a planted link
  // is never followed, and another game writing the same file uses other names.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = TemporaryName(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  // Errors name the temporary file by its prefix: the message of a failure that repeats stays
  // the same from one save to the next.
  const std::string label = TemporaryPrefix(path) + "*";
  if (fd < 0) {
    *error = "cannot create " + label + " (" + std::strerror(errno) + ")";
    return false;
  }
  auto fail = [&](const std::string& what) {
    *error = what + " (" + std::strerror(errno) + ")";
    ::unlink(tmp.c_str());
    return false;
  };
  if (!WriteAll(fd, text) || (!kFilesInMemory && ::fsync(fd) != 0)) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return fail("cannot write " + label);
  }
  if (::close(fd) != 0) return fail("cannot write " + label);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename " + label + " to " + path);
  if (!FsyncDirectory(dir)) {
    *error = "written, but syncing the folder " + dir + " failed (" + std::strerror(errno) +
             "); the change may not survive a power loss";
    return false;
  }
  return true;
}

std::string TemporaryPrefix(const std::string& path) { return path + ".tmp-"; }

bool MoveAsideBadFile(const std::string& path, std::string* newPath, std::string* error, const char* tag) {
  const std::string base = path + "." + tag + "-" + LocalTimeText("%Y%m%d-%H%M%S");
  for (int n = 1; n <= 1000; ++n) {
    const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(path, candidate)) {
      FsyncDirectory(FolderOf(path));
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

void RepeatedFailureLog::Failed(const std::string& message) {
  ++failedSinceSuccess_;
  if (failing_ && message == last_) {
    ++unlogged_;
    return;
  }
  if (failing_ && unlogged_ > 0)
    Log::Error(message + " (" + std::to_string(unlogged_) + (unlogged_ == 1 ? " more save" : " more saves") +
               " failed before: " + last_ + ")");
  else
    Log::Error(message);
  failing_ = true;
  last_ = message;
  unlogged_ = 0;
}

void RepeatedFailureLog::Succeeded(std::string_view done) {
  if (!failing_) return;
  Log::Info(std::string(done) + " again, after " + std::to_string(failedSinceSuccess_) +
            (failedSinceSuccess_ == 1 ? " failed save" : " failed saves") + " (the last: " + last_ + ")");
  failing_ = false;
  last_.clear();
  unlogged_ = 0;
  failedSinceSuccess_ = 0;
}

}  // namespace eng
