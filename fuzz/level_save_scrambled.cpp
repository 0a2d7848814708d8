// Fuzz target for the level save record as stored scrambled (Base64 of the keyed XOR).
//
// Checks, for any input bytes read as the stored text: unscrambling never crashes and hands back
// text that is not Base64 unchanged; whatever it gives is read as a record as in the plain target;
// scrambling any 7-bit text with the 7-bit key and unscrambling it gives the text back.
#include <cstddef>
#include <cstdint>

#include "level_save_common.h"

using namespace level_save_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string key = DefaultKey();
  const std::string plain = LevelSaveManager::SimpleDecrypt(text, key);
  if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \t\r\n") !=
      std::string::npos)
    Check(plain == text);
  CheckRecordText(plain);
  bool sevenBit = true;
  for (unsigned char c : text) sevenBit = sevenBit && c < 0x80;
  if (sevenBit) Check(LevelSaveManager::SimpleDecrypt(LevelSaveManager::SimpleEncrypt(text, key), key) == text);
  return 0;
}
