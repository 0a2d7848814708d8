// Feeds arbitrary bytes to the scene and template builders (with every game type registered).
// Nothing may crash, leak or reach undefined behaviour; errors are expected.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scratch_dir.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/loader.h"
#include "game/Registration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    RegisterAllTypes();
    eng::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)ready;
  std::string err;
  auto doc = eng::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", &err);
  if (!doc) return 0;
  eng::EngineConfig cfg;
  cfg.assetRoot = TRAPROAD_DEFAULT_ASSET_DIR;
  cfg.dataDir = fuzz_support::ScratchDataDir();
  cfg.seed = 1;
  eng::Engine engine(cfg);
  std::vector<std::string> errors;
  eng::LoadSceneDoc(engine, *doc, "fuzz.json", -1, &errors, eng::BuildOptions{false});
  if (auto t = eng::Template::FromDoc(*doc)) {
    engine.CreateScene("Fuzz");
    eng::Instantiate(engine, *t, {}, {}, nullptr, &errors, eng::BuildOptions{false});
  }
  return 0;
}
