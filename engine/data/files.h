// Whole-file reads, crash-safe replacement and moving a bad file aside: the one mechanism every
// stored file of the game (the preferences, the level save record) goes through.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// Reads a whole regular file into `text`. False on failure with `reason` set ("Permission
// denied", "is a directory", ...); `missing` tells that the file (or a folder on its way) does
// not exist.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* reason, bool* missing);

// Replaces the file at `path` by `text` so that after a crash or a power loss it holds either the
// previous or the new text in full: creates its folder (and parents) if missing, writes a
// temporary file of this write's own beside it, syncs it, renames it over `path` and syncs the
// folder. False on failure with `error` saying what failed and why; the previous file is then
// untouched and no temporary file is left. When only the final folder sync fails the new text is
// in place but may not survive a power loss: that is a failure too.
//
// The temporary file is "<path>.tmp-<pid>-<count>-<stamp>", created with O_CREAT | O_EXCL |
// O_NOFOLLOW: it is never a file or link that was there before (a name taken is retried with
// another), so a link planted beside the file cannot redirect the write, and two programs saving
// the same file at once each rename a whole file of their own (the last rename wins). The first
// write of a file in a process removes the temporary files that writers no longer running left
// behind (killed between creating and renaming theirs). In the browser, whose files live in the
// page's memory until it stores the folder after the call returns, neither the syncs nor that
// sweep are made (see files.cpp).
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error);

// Which file is at a path and when it last changed, to tell later whether it is still the same
// file with the same contents: a kept copy of what it held is then still good. The time of change
// is kept as seconds and nanoseconds apart, so any time a file may carry (one set centuries ahead
// by hand, say) fits.
struct FileStamp {
  unsigned long long device = 0, inode = 0;
  long long size = -1;
  long long modifiedSeconds = 0, modifiedNanoseconds = 0;
  bool regular = false;  // a regular file (not a folder, a device, ...)
  bool operator==(const FileStamp&) const = default;
};
// The stamp of what is at `path` now; false when it cannot be examined (missing, say).
bool StampFile(const std::string& path, FileStamp* stamp);

// "<path>.tmp-": how the temporary files of WriteFileAtomic for `path` begin.
std::string TemporaryPrefix(const std::string& path);

// Renames the file (or folder) at `path` to "<path>.<tag>-YYYYMMDD-HHMMSS" (local time; "-2", "-3",
// ... appended when that name is taken; tag "bad" unless given), never replacing an existing
// file, and syncs the folder. False with `error` set when the rename fails.
bool MoveAsideBadFile(const std::string& path, std::string* newPath, std::string* error, const char* tag = "bad");

// Keeps a failure that repeats (a save on a full disk, every frame) from flooding the log: the
// first failure is logged as an error; the same message again is only counted; another message is
// logged with the count of the failures before it that were not logged; the first success after
// failures is logged (info) with the count of all the saves that failed since the last success.
class RepeatedFailureLog {
 public:
  void Failed(const std::string& message);
  // `done` says what succeeded ("Preferences saved to /d/prefs.json").
  void Succeeded(std::string_view done);
  bool failing() const { return failing_; }

 private:
  std::string last_;
  long unlogged_ = 0;  // failures with the message `last_` since it was logged
  long failedSinceSuccess_ = 0;
  bool failing_ = false;
};

// The local time written with strftime's `format`; "unknown" when the clock cannot be read.
std::string LocalTimeText(const char* format);

}  // namespace eng
