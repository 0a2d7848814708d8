/*
 * Turns a command line into a run of the game. RunApp parses the flags, answers help, list and
 * validate without creating an engine, and otherwise sets up engine, modules, input and first
 * scene before handing an AppRun to the frame loop. AppRun carries what lasts between frames:
 * Frame decides whether to end, wait or step, and Finish writes the inspection dump and checks the
 * promised outputs. The set-up order matters, since types must be registered before assets are
 * read, and modules added before they are looked up. Status 2 means the run was refused, 1 that it
 * or an output failed.
 */
#include "engine/app/app.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>

#include "engine/app/frame_loop.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/files.h"
#include "engine/data/inspect.h"
#include "engine/data/json.h"
#include "engine/data/loader.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "engine/math/random.h"

namespace eng {

// Accepts the text only as a whole: "5x" leaves a character unused, and "inf" or "nan" parse but
// are not finite. Text that is no number, or is out of range, makes stod throw, which becomes
// false. The output may have been written even when the result is false.
static bool ParseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// "WxH" with whole numbers from 1 to 16384 (larger than any screen, small enough for any frame
// buffer arithmetic).
static bool ParseWindowSize(const std::string& s, int& w, int& h) {
  // Splits at the first x; in "540x960x2" the second part then stops at the other x and is
  // refused.
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  auto whole = [](const char* b, const char* e, int& out) {
    // from_chars takes no leading space or plus sign, and the end test refuses trailing
    // characters, so both halves must be bare digits.
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e && out >= 1 && out <= 16384;
  };
  return whole(s.data(), s.data() + x, w) && whole(s.data() + x + 1, s.data() + s.size(), h);
}

// Fills the options from left to right, so a repeated flag overrides its earlier value, except
// that screenshots add up. On false the error is set and the options may be half filled.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as a flag. Whatever comes next
      // is taken, even if it begins with dashes.
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
      // Returns at once: flags after the help flag are not checked.
      return true;
    }
    if (a == "--headless") o.headless = true;
    else if (a == "--validate") o.validate = true;
    else if (a == "--list") {
      o.list = true;
      // The type name is optional, so the next argument is taken only if it does not begin with
      // two dashes. Searching backwards from position 0 tests just the start of the string.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.listType = args[++i];
    } else if (a == "--dt") {
      // The clock takes the frame time as a float: a double that is above 0 may still be 0 there
      // (1e-46), and then time would never move.
      double d = 0;
      const bool parsed = value(v) && ParseDouble(v, d) && d > 0 && d <= 10;
      const float f = parsed ? static_cast<float>(d) : 0.f;
      if (!(f > 0)) {
        error = "--dt needs seconds in (0, 10]";
        if (parsed) error += ", and " + v + " is 0 as a frame time";
        return false;
      }
      o.dt = f;
      o.dtGiven = true;
    } else if (a == "--seconds") {
      // The comma expression sets the message and yields false. Zero is accepted; Frame treats a
      // negative limit as none.
      if (!value(v) || !ParseDouble(v, o.seconds) || o.seconds < 0) return error = "--seconds needs a number >= 0", false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.frames);
      // The end test refuses a count with something behind it, such as "10x".
      if (ec != std::errc() || p != v.data() + v.size() || o.frames < 0) return error = "--frames needs a count", false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
      if (ec != std::errc() || p != v.data() + v.size()) return error = "--seed needs a whole number", false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--assets") {
      if (!value(o.assetRoot)) return false;
    } else if (a == "--input") {
      if (!value(o.inputFile)) return false;
    } else if (a == "--inspect") {
      if (!value(o.inspectFile)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--network") {
      if (!value(o.network)) return false;
      if (o.network != "Auto" && o.network != "Online" && o.network != "Offline")
        return error = "--network needs Auto, Online or Offline", false;
    } else if (a == "--window") {
      if (!value(v) || !ParseWindowSize(v, o.windowWidth, o.windowHeight))
        return error = "--window needs WIDTHxHEIGHT, each 1 to 16384 pixels", false;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      size_t at = v.rfind('@');
      double t;
      if (at == std::string::npos || at == 0 || !ParseDouble(v.substr(at + 1), t) || t < 0)
        return error = "--screenshot needs FILE@SECONDS", false;
      o.screenshots.emplace_back(v.substr(0, at), t);
    } else {
      error = "unknown flag " + a + " (--help lists the flags)";
      return false;
    }
  }
  return true;
}

std::string AppHelpText() {
  // The same table as the README's "Flags of traproad".
  static const char* const rows[][2] = {
      {"--headless", "no window, null sound, fixed frame time (1/60 s unless --dt)"},
      {"--window WxH",
       "the window's size in pixels (default 540x960, a portrait phone); with --headless the screens are laid "
       "out for that size"},
      {"--dt S", "fixed frame time in seconds"},
      {"--seconds S, --frames N", "run that long, then exit with status 0"},
      {"--data-dir DIR",
       "where the store (prefs.json) and the persistent files live (default: $XDG_DATA_HOME/traproad or "
       "~/.local/share/traproad)"},
      {"--input FILE",
       "scripted input: lines TIME VERB ARG (key-down, key-up, key-press, pointer-down, pointer-up, click)"},
      {"--screenshot FILE@T", "save a PNG of the frame at time T (repeatable)"},
      {"--inspect FILE",
       "at exit, write the loaded scenes as JSON (objects, world positions, components and their fields with "
       "run-time state)"},
      {"--seed N", "seed of the shared random generator"},
      {"--scene NAME", "start from another scene than the loading scene"},
      {"--network MODE",
       "Auto, Online or Offline: force what the game sees of the network (overrides settings/network.json)"},
      {"--validate", "check every asset; exit non-zero on any error; warns of wiring loops"},
      {"--list", "list registered component and record types with their menu paths"},
      {"--list TYPE", "that type's fields (name, kind, default) and bindable methods with the argument each takes"},
      {"--assets DIR", "use another asset folder (for tools and tests)"},
      {"--help, -h", "print these flags"},
  };
  // Measures the longest flag first, so that the descriptions line up. It is 23 characters here,
  // so each description starts after 27: two of indent, the padded flag and two more. "--seed N"
  // gets 17 spaces.
  size_t width = 0;
  for (auto& r : rows) width = std::max(width, std::string_view(r[0]).size());
  std::string out = "usage: traproad [flags]\n\n";
  for (auto& r : rows) {
    std::string flag = r[0];
    out += "  " + flag + std::string(width + 2 - flag.size(), ' ') + r[1] + "\n";
  }
  out +=
      "\nAn output asked for that was not made (--inspect or a --screenshot that could not be written,\n"
      "--headless with a screenshot, a screenshot time after the run's end) ends the run with status 1.\n";
  return out;
}

static const char* KindName(TypeKind k) {
  switch (k) {
    case TypeKind::Component: return "component";
    case TypeKind::Record: return "record";
    default: return "struct";
  }
}

// The scenes of the build, from build.json: {"scenes": ["scenes/loading.json", ...]}.
std::vector<std::string> ReadBuildList(AssetDB& db) {
  // Failures are logged and give an empty list; they do not stop the caller here.
  std::vector<std::string> out;
  std::string err;
  auto doc = LoadJsonFile(db.Resolve("build.json"), &err);
  if (!doc) {
    Log::Error(err.empty() ? "build.json cannot be read" : err);
    return out;
  }
  auto it = doc->root.find("scenes");
  if (it == doc->root.end() || !it->is_array()) {
    Log::Error("build.json: expected a list \"scenes\"");
    return out;
  }
  // Entries that are not strings are skipped, so a scene's index is its place in the returned
  // list, not necessarily in the file.
  for (auto& s : *it)
    if (s.is_string()) out.push_back(s.get<std::string>());
  return out;
}

namespace {

// What the frame loop needs between frames.
struct AppRun {
  using clock = std::chrono::steady_clock;
  // Holds its own copy of the options, because it can outlive the call that parsed them. The
  // renderer pointer is borrowed from the engine's modules and is null in a run without one.
  AppOptions o;
  std::unique_ptr<Engine> engine;
  Renderer* renderer = nullptr;
  clock::time_point last;
  long long frames = 0;
  float lastDt = 0;

  AppRun(const AppOptions& options, const EngineConfig& cfg)
      : o(options), engine(std::make_unique<Engine>(cfg)) {}

  // One frame, or none while the next scene's files are on their way.
  FrameResult Frame() {
    if (engine->quitRequested()) return FrameResult::Over;
    if (o.frames >= 0 && frames >= o.frames) return FrameResult::Over;
    // The small allowance keeps a sum of frame times that lands just under the limit from costing
    // one extra frame.
    if (o.seconds >= 0 && engine->time().unscaledTime + 1e-9 >= o.seconds) return FrameResult::Over;
    if (engine->sceneLoadWaiting() && !PageDataReady()) {
      // The waiting time is not the game's: the first frame after it steps as the frame before.
      last = clock::now() - std::chrono::duration_cast<clock::duration>(std::chrono::duration<float>(lastDt));
      return FrameResult::Waiting;
    }
    float dt = o.dt;
    // Time is measured only in a windowed run without --dt; the others step by the fixed value,
    // which makes their frame times repeatable.
    if (!o.headless && !o.dtGiven) {
      auto now = clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
      // Before the first frame there is no earlier one to measure from, so the fixed value is
      // used.
      if (frames == 0) dt = o.dt;
    }
    lastDt = dt;
    engine->Step(dt);
    ++frames;
    if (!o.headless && !(renderer && renderer->pacesFrames())) {
      // Frame pacing when the display does not pace frames (no vsync, offscreen driver).
      int fps = engine->time().targetFrameRate > 0 ? engine->time().targetFrameRate : 60;
      // Counted from the start of a measured frame, so its work is part of the interval: at 60
      // frames a second, 5 ms of work leaves about 11.7 ms of sleep.
      auto next = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(next);
    }
    return FrameResult::Ran;
  }

  // After the last frame: the --inspect dump. The exit status: 1 when an output asked for on
  // the command line was not made.
  int Finish() {
    // A failure the engine recorded already gives status 1; the checks below can only raise the
    // status, never clear it.
    int status = engine->failure().empty() ? 0 : 1;
    if (!o.inspectFile.empty()) {
      std::ofstream f(o.inspectFile);
      if (f) f << Dump().dump(2) << "\n";
      // Tested again after writing, so that one message serves both a file that did not open and a
      // write the stream reported as failed. The test before it saves making the dump for nothing.
      if (!f) {
        Log::Error("Cannot write " + o.inspectFile);
        status = 1;
      }
    }
    if (!o.screenshots.empty()) {
      if (renderer) renderer->AbandonScreenshots();
      // Read after AbandonScreenshots. Without a renderer the count is 0, so every request counts
      // as missed; with three asked for and one made, the message says 2 of 3.
      const size_t made = renderer ? renderer->screenshotsWritten() : 0;
      if (made < o.screenshots.size()) {
        Log::Error(std::to_string(o.screenshots.size() - made) + " of " + std::to_string(o.screenshots.size()) +
                   " screenshots asked for were not written");
        status = 1;
      }
    }
    return status;
  }

  // The --inspect dump. Widgets are laid out first, so their screen boxes show the screens as
  // they stand at the end (a headless run lays out only when something asks).
  nlohmann::json Dump() {
    if (UiSystem* ui = engine->GetModule<UiSystem>()) ui->Layout();
    return InspectScenes(*engine);
  }
};

}  // namespace

// Returns 2 for a bad flag, an unknown type, an unreadable input script or an unknown scene.
// Otherwise the status comes from the early answers or from the frame loop.
int RunApp(int argc, char** argv, const AppHooks& hooks) {
  std::vector<std::string> args(argv + 1, argv + argc);
  AppOptions o;
  std::string error;
  if (!ParseAppOptions(args, o, error)) {
    std::cerr << "traproad: " << error << "\n";
    return 2;
  }
  if (o.help) {
    std::cout << AppHelpText();
    return 0;
  }
  // Has to come before listing, validation and scene loading, which work with the registered
  // types.
  if (hooks.registerTypes) hooks.registerTypes();

  // Tested before the plain list, because a list with a type name sets both options.
  if (o.list && !o.listType.empty()) {
    const TypeInfo* t = Registry::Get().Find(o.listType);
    if (!t) {
      std::cerr << "traproad: no registered type \"" << o.listType << "\" (--list shows them)\n";
      return 2;
    }
    DescribeType(*t, std::cout);
    return 0;
  }
  if (o.list) {
    for (const TypeInfo* t : Registry::Get().All()) {
      // Structs are left out because the list is of components and records, so KindName's default
      // case does not show up in it.
      if (t->kind == TypeKind::Struct) continue;
      std::cout << t->name << "\t" << KindName(t->kind) << "\t" << t->menuPath << "\n";
    }
    return 0;
  }
  std::string assetRoot = o.assetRoot.empty() ? std::string(TRAPROAD_DEFAULT_ASSET_DIR) : o.assetRoot;
  if (o.validate) {
    std::vector<std::string> warnings;
    auto errors = ValidateAssets(assetRoot, &warnings);
    // The game starts from build.json: a folder without one (empty, or of something else) is not
    // a game's assets folder, whatever else it holds.
    std::error_code ec;
    // Added only if the path is a directory. The error_code forms report trouble through ec
    // instead of throwing.
    if (std::filesystem::is_directory(assetRoot, ec) &&
        !std::filesystem::exists(std::filesystem::path(assetRoot) / "build.json", ec))
      errors.push_back(assetRoot + ": no build.json here, so this is not the game's assets folder");
    for (auto& w : warnings) std::cerr << "[Warning] " << w << "\n";
    for (auto& e : errors) std::cerr << "[Error] " << e << "\n";
    std::cerr << (errors.empty() ? "assets valid\n" : std::to_string(errors.size()) + " asset error(s)\n");
    // Warnings are printed but do not change the status.
    return errors.empty() ? 0 : 1;
  }

  // The input script is read before anything starts: a run that cannot play it is not started.
  std::string inputScript;
  if (!o.inputFile.empty()) {
    std::string reason;
    bool missing = false;
    if (!ReadWholeFile(o.inputFile, &inputScript, &reason, &missing)) {
      std::cerr << "traproad: --input " << o.inputFile << ": " << (missing ? "no such file" : reason) << "\n";
      return 2;
    }
  }

  EngineConfig cfg;
  cfg.assetRoot = assetRoot;
  cfg.dataDir = o.dataDir;
  cfg.seed = o.seed;
  PhysicsWorld::WarmUp();
  TweenSystem::WarmUp();
  // The run outlives this call where the browser drives the frames (see frame_loop.h).
  auto run = std::make_shared<AppRun>(o, cfg);
  Engine& engine = *run->engine;
  // A seed of 0 counts as no seed, so the shared generator is then left as it is.
  if (o.seed) Random::Shared().Seed(o.seed);
  // Must run before the GetModule calls below, which would otherwise find no input, renderer or
  // interface module.
  if (hooks.addModules) hooks.addModules(engine, o);
  if (!o.inputFile.empty()) {
    if (Input* input = engine.GetModule<Input>()) input->LoadScript(inputScript, o.inputFile);
    else Log::Error("--input needs the input module, which this program does not add");
  }
  Renderer* renderer = engine.GetModule<Renderer>();
  if (!renderer && o.windowWidth > 0) {
    // No window: the screens are laid out for the game area a window of that size would give.
    const GameArea area = GameAreaOf({o.windowWidth, o.windowHeight});
    // Screen and the interface system get the same area, so code that asks either one works with
    // equal sizes.
    Screen::SetSize(area.size.x, area.size.y);
    if (UiSystem* ui = engine.GetModule<UiSystem>()) ui->SetScreenSize(glm::vec2(area.size));
  }
  // Without a renderer each request is logged and the run goes on; Finish later turns the missing
  // files into status 1.
  for (auto& [file, at] : o.screenshots) {
    if (renderer) renderer->RequestScreenshot(file, at);
    else Log::Error("--screenshot " + file + " needs the window and renderer" +
                    (o.headless ? std::string(", which --headless leaves out") : std::string()));
  }
  // Set before the first scene is chosen, as both the name search and the index loading go by this
  // list.
  engine.SetBuildScenes(ReadBuildList(engine.assets()));
  // The same test that Frame uses to report waiting, so the engine's gate and the loop agree on
  // when the files are there.
  engine.SetSceneLoadGate(PageDataReady);

  // An index into the build list, by default its first scene. It ends as -1 if the scene was
  // loaded by file name instead.
  int first = 0;
  if (!o.scene.empty()) {
    first = -1;
    for (size_t i = 0; i < engine.buildScenes().size(); ++i) {
      std::string stem = engine.buildScenes()[i];
      // Keeps what follows the last slash: "scenes/loading.json" becomes "loading.json", which
      // matches both "loading" and "loading.json". With no slash, rfind gives npos, adding 1 wraps
      // to 0 and the whole name stays. If two folders hold the same name, the later entry wins.
      stem = stem.substr(stem.rfind('/') + 1);
      if (stem == o.scene || stem == o.scene + ".json") first = static_cast<int>(i);
    }
    if (first < 0) {
      // A scene outside the build list is tried as a file in the scenes folder and loaded at once,
      // so a wrong name ends the run with status 2 before any frame.
      if (!engine.LoadSceneFileNow("scenes/" + o.scene + ".json")) {
        std::cerr << "traproad: no scene named " << o.scene << "\n";
        return 2;
      }
    }
  }
  // A first scene that does not load ends the run the way a later one does: through the frame
  // loop, so that the browser's page hears of it too.
  if (first >= 0) engine.LoadSceneOrFail(first);

  run->renderer = renderer;
  run->last = AppRun::clock::now();
  // Each callback holds its own share of the run, which keeps the engine alive for as long as the
  // loop keeps the callbacks, even after this function has returned.
  return RunFrameLoop([run] { return run->Frame(); }, [run] { return run->Finish(); },
                      [run] { return run->Dump().dump(); });
}

}  // namespace eng
