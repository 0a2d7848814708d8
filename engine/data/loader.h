#pragma once
// Scene, template and record files.
//
// Object entry (scenes list them under "objects"; a template file is one object entry):
//   {"id": 1, "name": "Player", "active": true, "tag": "Player", "layer": 8,
//    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "template": "templates/gate.json",       // optional: build this entry from a template
//    "components": [{"type": "GameManager", "id": 2, "enabled": true, "<field>": ...}],
//    "children": [ ... ]}
// Ids are local to the file (objects and components share one id space); reference fields
// hold an id or null. A template instance gets its own ids; the outer file sees only its root.
// A record file: {"type": "ChapterData", "<field>": ...}.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/data/files.h"
#include "engine/data/json.h"

namespace eng {

class Engine;
class Object;
class Scene;
class Transform;

// A parsed object tree that can be instantiated any number of times.
class Template : public Asset {
 public:
  static std::shared_ptr<Template> LoadAsset(AssetDB& db, const std::string& path,
                                             std::vector<std::string>& errors);
  // A template from a parsed document (tests, tools, fuzzing); null unless it is an object.
  static std::shared_ptr<Template> FromDoc(JsonDoc doc);
  const JsonDoc& doc() const { return doc_; }
  // The root entry's own position and rotation, as the file gives them.
  glm::vec3 position() const;
  glm::quat rotation() const;

 private:
  JsonDoc doc_;
};

// A scene's files read ahead of its load, one at a time (a loading screen reads them over its
// frames, so the load that follows finds them parsed): the scene's file, then every JSON file it
// names, and those these name in turn (records, level and trap templates). The loader takes a
// file from here at its first read, and only while the file on disk is still the one read (same
// size and time of change); a file never asked for stays until the next preparation.
class FilesAhead {
 public:
  // Forgets what was read before and queues `assetPath`.
  void Start(const AssetDB& db, const std::string& assetPath);
  // Reads the next queued file that is there; false once none is left.
  bool ReadNext(const AssetDB& db);
  bool done() const { return next_ >= queue_.size(); }
  // A file the loader has read itself before its turn came here (a scene built ahead reads the
  // records it needs): it is not read again, but the files it names are queued as from a read.
  void ReadElsewhere(const std::string& assetPath, const nlohmann::json& root);
  // The parsed file at `fullPath`, taken out; none when it was not read ahead or has changed.
  std::optional<JsonDoc> Take(const std::string& fullPath);
  // The same left in place (a scene built ahead reads its own file while the rest are read), and
  // dropped once used.
  std::shared_ptr<const JsonDoc> Share(const std::string& fullPath);
  void Drop(const std::string& fullPath);
  size_t held() const { return docs_.size(); }

 private:
  struct Entry {
    std::shared_ptr<JsonDoc> doc;
    FileStamp stamp;
    bool Current(const std::string& fullPath) const;  // the file on disk is still the one read
  };
  void QueueNamed(const nlohmann::json& value);
  // At most this many files are read ahead for one scene.
  static constexpr size_t kMaxFiles = 512;
  std::vector<std::string> queue_;  // asset paths, in the order found
  size_t next_ = 0;
  std::set<std::string> seen_;
  std::map<std::string, Entry> docs_;  // by full path
};

struct BuildOptions {
  bool activate = true;  // run creation and enable hooks when done
};

// A scene's build done a part at a time (a loading screen's frames build the game scene), into a
// scene held apart from the loaded ones until its load: not among Engine::scenes(), never the
// active scene, found by no search, and no hook runs on it. The first pass makes the objects and
// components, the second reads their fields, as a plain load does, so the load that takes it over
// (Load) gives the same tree, fields, errors and hooks. The lines its work logs are held until
// then. Freed unloaded, its components get no hooks, as those of any tree never activated.
struct SceneBuildWork;  // what a build holds (engine/data/loader.cpp)

//
// A copy of a template is built the same way (StartCopy): its root and every object under it go
// into the held scene, with the fields, checks, files read and lines logged of a plain
// Instantiate, until the Instantiate it was made for takes it over (LoadCopy).
class SceneBuild {
 public:
  // Reads the scene file and begins; null when it cannot be read or is not a scene (the plain
  // load then says why).
  static std::unique_ptr<SceneBuild> Start(Engine& engine, const std::string& assetPath, int buildIndex);
  // Begins a copy of `tmpl` for an Instantiate at `position` and `rotation` with no parent.
  static std::unique_ptr<SceneBuild> StartCopy(Engine& engine, std::shared_ptr<const Template> tmpl,
                                               glm::vec3 position, glm::quat rotation);
  ~SceneBuild();
  SceneBuild(const SceneBuild&) = delete;
  SceneBuild& operator=(const SceneBuild&) = delete;

  // Builds up to `amount` more objects (first pass), or fields and then components' checks
  // (OnValidate; second pass); true once all is built. While the engine still reads files ahead
  // (FilesAhead), an entry made from a template waits: its file is among them.
  bool Step(size_t amount);
  // Builds what is left.
  bool Finish();
  bool done() const;
  const std::string& path() const;
  int buildIndex() const;
  // The scene being built (held apart until Load).
  const Scene& scene() const;
  // Whether every file read for the build (the scene's, templates, records) is on disk as it was
  // read; ForgetChangedFiles drops the assets made from those that are not, so they are read again.
  bool FilesUnchanged() const;
  void ForgetChangedFiles();
  // Finishes the build, makes its scene the newest loaded one, logs the lines held, and runs the
  // creation and enable hooks as a load does; the build's errors go to `errors` (or the log).
  Scene* Load(std::vector<std::string>* errors, BuildOptions options = {});

  // Runs every component's OnBuiltAhead, in hierarchy order, once the build is done ahead of its
  // load; what they log is held with the build's lines.
  void AnnounceBuilt();

  // A copy's: whether it is the one an Instantiate of `tmpl` at `position` and `rotation` with no
  // parent would build.
  bool IsCopyOf(const Template& tmpl, glm::vec3 position, glm::quat rotation) const;
  // Finishes the copy, moves its root to the end of the active scene, logs the lines held and
  // reports the errors as Instantiate does, places the root and runs its hooks; the root, or null
  // when the template's root entry built nothing.
  Object* LoadCopy(std::vector<std::string>* errors, BuildOptions options = {});

 private:
  std::unique_ptr<SceneBuildWork> work_;

 public:
  explicit SceneBuild(std::unique_ptr<SceneBuildWork> work);  // the loader's own
};

// Loads a scene file as a new scene (does not unload others). Errors name file, line, column
// and JSON pointer; what is valid still loads.
Scene* LoadSceneAsset(Engine& engine, const std::string& assetPath, int buildIndex,
                      std::vector<std::string>* errors, BuildOptions options = {});

// The same from a parsed document (tests, tools, fuzzing).
Scene* LoadSceneDoc(Engine& engine, const JsonDoc& doc, const std::string& assetPath, int buildIndex,
                    std::vector<std::string>* errors, BuildOptions options = {});

// Instantiates a template. Without a position/rotation the template's own pose is kept. With a
// parent the pose is the local pose under it. A copy of the same template object with the same
// position and rotation and no parent, built ahead (Engine::PrepareCopy) from files still as they
// were read, is taken over instead: the same tree, fields, lines, errors and hooks.
Object* Instantiate(Engine& engine, const Template& tmpl, std::optional<glm::vec3> position = {},
                    std::optional<glm::quat> rotation = {}, Transform* parent = nullptr,
                    std::vector<std::string>* errors = nullptr, BuildOptions options = {});

// Loads a record of any registered record type.
std::shared_ptr<Record> LoadRecordFile(AssetDB& db, const std::string& path,
                                       std::vector<std::string>& errors);

// Checks every scene, template and record under the asset root (and that it is a folder, and
// that build.json lists scenes when there is one). Returns the error lines, each once; a line
// about another file than the one being checked ends "(used by a.json, b.json)". Warnings (of
// the checks added with AddAssetCheck, engine/data/validate.h) go to `warnings`, each once.
std::vector<std::string> ValidateAssets(const std::string& assetRoot, std::vector<std::string>* warnings = nullptr);


}  // namespace eng
