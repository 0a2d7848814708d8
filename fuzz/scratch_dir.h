// The data folder of a fuzz target's engine: a fresh folder of this process under the system's
// temporary folder (TMPDIR), removed at exit. Targets run side by side, so a fixed name would let
// one process read or delete what another is writing.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

inline const std::string& ScratchDataDir() {
  struct Dir {
    std::string path;
    Dir() {
      std::string pattern = (std::filesystem::temp_directory_path() / "traproad-fuzz-XXXXXX").string();
      if (!mkdtemp(pattern.data())) __builtin_trap();  // nowhere to write: the run would mean nothing
      path = pattern;
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

}  // namespace fuzz_support
