// Fuzz target for the level save record as stored plain (levelsave.json, "LevelSystem_SaveData").
//
// Checks, for any input bytes: the reader never crashes; it reads a record or refuses the text with
// an error naming the file; a record read is written and read back unchanged, plain and scrambled.
#include <cstddef>
#include <cstdint>

#include "level_save_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  level_save_fuzz::CheckRecordText(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
