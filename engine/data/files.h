// Whole-file reads, crash-safe replacement and moving a bad file aside: the one mechanism every
// stored file of the game (the preferences, the level save record) goes through.
#pragma once

#include <string>

namespace eng {

// Reads a whole regular file into `text`. False on failure with `reason` set ("Permission
// denied", "is a directory", ...); `missing` tells that the file (or a folder on its way) does
// not exist.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* reason, bool* missing);

// Replaces the file at `path` by `text` so that after a crash or a power loss it holds either the
// previous or the new text in full: creates its folder (and parents) if missing, writes
// `path`.tmp, syncs it, renames it over `path` and syncs the folder. False on failure with `error`
// saying what failed and why; the previous file is then untouched and no temporary file is left.
// When only the final folder sync fails the new text is in place but may not survive a power
// loss: that is a failure too.
bool WriteFileAtomic(const std::string& path, const std::string& text, std::string* error);

// Renames the file (or folder) at `path` to "<path>.bad-YYYYMMDD-HHMMSS" (local time; "-2", "-3",
// ... appended when that name is taken), never replacing an existing file, and syncs the folder.
// False with `error` set when the rename fails.
bool MoveAsideBadFile(const std::string& path, std::string* newPath, std::string* error);

// The local time written with strftime's `format`; "unknown" when the clock cannot be read.
std::string LocalTimeText(const char* format);

}  // namespace eng
