// Fuzz target for the JSON reader and the preferences file reader.
//
// Checks, for any input bytes:
//   - ParseJson never crashes; when it accepts, nlohmann's strict parser accepts too and reads the
//     same value, and every recorded position names a value of the document with a real line and
//     column; when it rejects, the error starts with "file:".
//   - KeyValueStore::ParseText never crashes; whatever it loads survives ToText -> ParseText
//     unchanged, floats bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/data/json.h"
#include "engine/data/store.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error;
  const auto doc = eng::ParseJson(text, "fuzz.json", &error);
  if (doc) {
    const auto reference = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    Check(!reference.is_discarded());
    Check(reference == doc->root);
    for (const auto& [pointer, pos] : doc->positions) {
      Check(pos.line >= 1 && pos.column >= 1);
      Check(doc->root.contains(nlohmann::json::json_pointer(pointer)));
    }
    Check(doc->positions.count("") == 1);
  } else {
    Check(error.rfind("fuzz.json:", 0) == 0);
  }

  const auto parsed = eng::KeyValueStore::ParseText(text, "prefs.json");
  if (parsed.ok) {
    const std::string written = eng::KeyValueStore::ToText(parsed.values);
    const auto again = eng::KeyValueStore::ParseText(written, "prefs.json");
    Check(again.ok && again.entryErrors.empty() && again.warnings.empty());
    Check(again.values.size() == parsed.values.size());
    auto a = parsed.values.begin();
    for (auto b = again.values.begin(); b != again.values.end(); ++a, ++b) {
      Check(a->first == b->first && a->second.index() == b->second.index());
      if (const float* f = std::get_if<float>(&a->second)) {
        Check(SameBits(*f, std::get<float>(b->second)));
      } else {
        Check(a->second == b->second);
      }
    }
    Check(eng::KeyValueStore::ToText(again.values) == written);
  } else {
    Check(!parsed.error.empty() && parsed.values.empty());
  }
  return 0;
}
