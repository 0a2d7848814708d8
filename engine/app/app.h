#pragma once
// The traproad program: command-line flags, start-up and the frame loop driver.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AssetDB;
class Engine;

struct AppOptions {
  bool headless = false;
  // --window WxH: the window's size (portrait 540 x 960 unless given); headless runs lay the
  // screens out for it.
  int windowWidth = 0, windowHeight = 0;
  float dt = 1.f / 60.f;
  bool dtGiven = false;
  double seconds = -1;  // run that long (unscaled), then exit 0
  long long frames = -1;
  std::string dataDir;
  std::string assetRoot;
  std::string inputFile;
  std::vector<std::pair<std::string, double>> screenshots;  // file @ time
  std::string inspectFile;
  unsigned long long seed = 0;
  std::string scene;
  std::string network;  // "Auto", "Online" or "Offline": overrides the reachability setting; empty: the setting
  bool validate = false;
  bool list = false;
  std::string listType;  // --list TYPE: that type's fields and bindable methods
  bool help = false;     // --help or -h: print the flags and stop
};

// Parses the flags; on a bad flag returns false and sets `error`. Numbers are checked as the
// program will use them (a frame time as the float the clock takes).
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);

// The flags and what they do, one line each, as --help prints them.
std::string AppHelpText();

// Hooks the game gives the driver: type registration and module set-up for an engine.
struct AppHooks {
  std::function<void()> registerTypes;
  // Adds the engine modules (physics, sound, input, rendering...) for these options.
  std::function<void(Engine&, const AppOptions&)> addModules;
};

int RunApp(int argc, char** argv, const AppHooks& hooks);

// The scenes of the build in order, from the asset folder's build.json; an unreadable list is
// logged and gives none. Tests and benchmarks start the game from the same list.
std::vector<std::string> ReadBuildList(AssetDB& db);

}  // namespace eng
