#include "engine/data/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {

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

}  // namespace

std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr && gmtime_r(&now, &tm) == nullptr) return "unknown";
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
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
  const std::string tmp = path + ".tmp";
  auto fail = [&](const std::string& what) {
    *error = what + " (" + std::strerror(errno) + ")";
    ::unlink(tmp.c_str());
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
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename " + tmp + " to " + path);
  if (!FsyncDirectory(dir)) {
    *error = "written, but syncing the folder " + dir + " failed (" + std::strerror(errno) +
             "); the change may not survive a power loss";
    return false;
  }
  return true;
}

bool MoveAsideBadFile(const std::string& path, std::string* newPath, std::string* error) {
  const std::string base = path + ".bad-" + LocalTimeText("%Y%m%d-%H%M%S");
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

}  // namespace eng
