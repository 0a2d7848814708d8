// Base64 and the keyed scramble of stored text.
#include "engine/data/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The vectors of one, two and three bytes cover the three endings: "==", "=" and no padding. The
// bytes 00 FF 80 split into the six-bit values 0, 15, 62 and 0, which read "AP+A".
TEST(Base64, EncodesTheStandardVectorsAndRefusesWhatIsNotBase64) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
      {std::string("\0\xFF\x80", 3), "AP+A"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(eng::Base64Encode(bytes), text);
    EXPECT_EQ(eng::Base64Decode(text), bytes) << text;
  }
  EXPECT_EQ(eng::Base64Decode(" Zm9v\r\nYmFy\t"), "foobar");
  // A missing pad, a foreign character, data after a pad, and a lone digit, whose six bits cannot
  // fill a byte.
  for (const char* bad : {"Zm9", "Zm9v!mFy", "{\"a\": 1}", "ab=c", "A==="})
    EXPECT_EQ(eng::Base64Decode(bad), std::nullopt) << bad;
}

TEST(Scramble, IsAKeyedXorOfUtf16UnitsInBase64ThatComesBack) {
  // The letter after \x87 is written \x61 because a hex escape takes in every hex digit that
  // follows it, and a plain "a" is one.
  const std::string text = "{\"playerName\": \"\xC3\x87\x61\xC4\x9F\x72\xC4\xB1 \xF0\x9F\x98\x80\"}";  // Çağrı 😀
  for (const std::string key : {"k", "anahtar", "\xC5\x9Fifre"}) {
    const std::string scrambled = eng::ScrambleText(text, key);
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(eng::UnscrambleText(scrambled, key), text) << key;
    EXPECT_EQ(eng::XorUtf16Units(eng::XorUtf16Units(text, key), key), text) << key;
  }
  // One unit XOR 'A' (0x41): "a" (0x61) becomes 0x20.
  EXPECT_EQ(eng::ScrambleText("a", "A"), eng::Base64Encode(" "));
  EXPECT_EQ(eng::ScrambleText(text, ""), text);
  EXPECT_EQ(eng::UnscrambleText("not base64", ""), "not base64");
  // With a key, text that does not decode as Base64 gives no value at all, not garbled text.
  EXPECT_EQ(eng::UnscrambleText("not base64", "k"), std::nullopt);
}

}  // namespace
