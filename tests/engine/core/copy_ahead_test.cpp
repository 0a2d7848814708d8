// A copy of a template built ahead over the loading screen's frames, for the Instantiate of a
// component's first frame: held apart until then, the same tree, reports and hooks as a plain
// Instantiate once taken over, built plainly when another Instantiate comes or a file it read has
// changed, and freed without hooks when it is never asked for.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/inspect.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// The probes that ran any hook, so a copy's own can be told to have run none.
std::set<const Component*> g_hooked;

// Logs its hooks and, when asked, a warning from its check, so the log shows their order.
class CopyProbe : public Component {
 public:
  static void Reflect(TypeBuilder<CopyProbe>& t) {
    t.Field("label", &CopyProbe::label);
    t.Field("target", &CopyProbe::target);
    t.Field("warn", &CopyProbe::warn);
  }
  std::string label = "p";
  Ref<Object> target;
  bool warn = false;
  void OnValidate() override {
    if (warn) Log::Warning(label + " checked");
  }
  void OnCreate() override { Hook("create"); }
  void OnEnable() override { Hook("enable"); }
  void OnFirstFrame() override { Hook("first"); }
  void OnDisable() override { Hook("disable"); }
  void OnDestroy() override { Hook("destroy"); }

 private:
  void Hook(const char* name) {
    g_hooked.insert(this);
    Log::Info(label + "." + name);
  }
};

// Asks for a copy of its level when its scene is built ahead, and builds the level on its first
// frame (at the template's own position, moved by `offset`), as the game manager does.
class CopyAsker : public Component {
 public:
  static void Reflect(TypeBuilder<CopyAsker>& t) {
    t.Field("level", &CopyAsker::level);
    t.Field("offset", &CopyAsker::offset);
  }
  std::shared_ptr<Template> level;
  glm::vec3 offset{0};
  void OnBuiltAhead() override {
    if (level) engine().PrepareCopy(level, level->position(), glm::quat(1, 0, 0, 0));
  }
  void OnCreate() override { Log::Info("asker.create"); }
  void OnFirstFrame() override {
    Log::Info("asker.first");
    if (level) Instantiate(engine(), *level, level->position() + offset, glm::quat(1, 0, 0, 0), nullptr);
  }
};

// Counts how often it is told its copy was built ahead; it logs nothing, so a log compared with a
// plain build's stays the same.
int g_told = 0;
class AheadTold : public Component {
 public:
  static void Reflect(TypeBuilder<AheadTold>&) {}
  void OnBuiltAhead() override { ++g_told; }
};

// A level of 12 rows (enough for a few frames of building ahead), a nested part, a bad field and a
// reference inside it.
std::string LevelText() {
  std::string rows;
  for (int i = 0; i < 12; ++i)
    rows += ",{\"name\": \"Row" + std::to_string(i) + "\", \"position\": [0, 0, " + std::to_string(i) +
            "], \"components\": [{\"type\": \"CopyProbe\", \"label\": \"row" + std::to_string(i) + "\"}]}";
  return R"({"name": "Level", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
  {"name": "Start", "id": 1, "components": [{"type": "CopyProbe", "label": "start", "target": 3, "warn": true}]},
  {"name": "Part", "template": "t/part.json", "layer": 5},
  {"name": "End", "id": 3, "active": false, "components": [{"type": "CopyProbe", "label": "end", "speed": 2}]})" +
         rows + "]}";
}

class CopyAheadTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<CopyProbe>("CopyProbe");
    Registry::Get().Register<CopyAsker>("CopyAsker");
    Registry::Get().Register<AheadTold>("AheadTold");
    WriteFiles();
  }
  void WriteFiles(const std::string& offset = "[0, 0, 0]") {
    WriteAsset("loading.json", R"({"objects": [{"name": "Splash"}]})");
    WriteAsset("game.json", R"({"name": "Game", "objects": [{"name": "Manager", "components": [
      {"type": "CopyAsker", "level": "t/level.json", "offset": )" + offset + "}]}]}");
    WriteAsset("t/level.json", LevelText());
    WriteAsset("t/part.json", R"({"name": "Part", "components": [{"type": "CopyProbe", "label": "part", "warn": true}],
      "children": [{"name": "Bolt", "components": [{"type": "CopyProbe", "label": "bolt"}]}]})");
    WriteAsset("other.json", R"({"objects": [{"name": "Other"}]})");
  }

  // A fresh engine in the loading scene; with `prepare`, the game scene prepared and built ahead
  // (its manager has asked for the copy), then `copySteps` frames of building the copy.
  void Begin(bool prepare, int copySteps) {
    MakeEngine();
    engine->SetBuildScenes({"loading.json", "game.json", "other.json"});
    ASSERT_TRUE(engine->LoadSceneNow(0));
    if (prepare) engine->PrepareSceneLoad(1);
    Frames(2);  // the game scene's file is read, then the scene is built
    if (prepare) {
      ASSERT_TRUE(engine->preparedBuild() && engine->preparedBuild()->done());
      ASSERT_EQ(engine->copiesHeld(), 1u);
    }
    Frames(copySteps);
    log->Clear();
    g_hooked.clear();  // probes of an engine before may have had these addresses
  }

  struct Loaded {
    nlohmann::json scenes;
    std::vector<std::string> log;
  };
  // The frame that loads the game scene, its first frame (the level is built) and one more.
  Loaded LoadGame() {
    engine->LoadScene(1);
    Frames(3);
    Loaded out{InspectScenes(*engine), {}};
    for (const LogLine& l : log->lines()) out.log.push_back(std::string(LogLevelName(l.level)) + " " + l.text);
    return out;
  }

  // The probes of the copy held, with handles that read as absent once it is freed.
  std::vector<std::pair<Ref<Object>, const Component*>> HeldProbes() const {
    std::vector<std::pair<Ref<Object>, const Component*>> out;
    std::function<void(Object&)> visit = [&](Object& o) {
      for (auto& c : o.components()) out.push_back({&o, c.get()});
      for (auto& ch : o.children()) visit(*ch);
    };
    for (auto& root : engine->heldCopy(0).scene().roots()) visit(*root);
    return out;
  }
};

TEST_F(CopyAheadTest, ACopysComponentsAreToldOnceWhenItIsCompleteAheadOnly) {
  // A component of the nested part: told once when the copy is complete before its Instantiate
  // (a prop scatter works out its template there), never when that Instantiate has to finish it,
  // nor in a plain build.
  WriteAsset("t/part.json", R"({"name": "Part", "components": [{"type": "AheadTold"}]})");
  struct Case {
    bool prepare;
    int steps;
    int toldAhead;
  };
  for (const Case c : {Case{true, 12, 1}, Case{true, 2, 0}, Case{false, 12, 0}}) {
    SCOPED_TRACE(std::to_string(c.prepare) + " " + std::to_string(c.steps));
    g_told = 0;
    Begin(c.prepare, c.steps);
    EXPECT_EQ(g_told, c.toldAhead);
    if (c.toldAhead) Frames(3);  // a complete copy's later frames tell it no more
    LoadGame();
    EXPECT_EQ(g_told, c.toldAhead);
    EXPECT_TRUE(engine->FindObjectByName("Part"));
  }
}

TEST_F(CopyAheadTest, ACopyTakenOverGivesThePlainInstantiatesTreeReportsAndHooks) {
  // Taken over before its build began, part-built and complete.
  for (int steps : {0, 1, 2, 12}) {
    SCOPED_TRACE(steps);
    Begin(false, steps);
    const Loaded plain = LoadGame();
    Begin(true, steps);
    const SceneBuild& copy = engine->heldCopy(0);
    EXPECT_EQ(copy.scene().roots().empty(), steps == 0);
    EXPECT_EQ(copy.done(), steps == 12);
    const Loaded ahead = LoadGame();
    EXPECT_EQ(ahead.scenes, plain.scenes);
    EXPECT_EQ(ahead.log, plain.log);
    EXPECT_EQ(engine->copiesHeld(), 0u);
  }
  // What the plain Instantiate gives, for the record: the checks' lines (the nested part's first),
  // the errors with their place, the creation then enable hooks (none for the inactive End), then
  // the first frames.
  Begin(false, 0);
  const Loaded plain = LoadGame();
  const std::vector<std::string> head(plain.log.begin(), plain.log.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"Info asker.create", "Info asker.first", "Warning part checked",
                                            "Warning start checked",
                                            "Error t/level.json:4:98: unknown field \"speed\" of CopyProbe (at "
                                            "/children/2/components/0/speed)",
                                            "Info start.create", "Info part.create",
                                            "Info bolt.create"}))
      << testing::PrintToString(plain.log);
}

TEST_F(CopyAheadTest, AHeldCopyIsFoundByNoSearchRunsNoHooksAndServesOnlyItsOwnInstantiate) {
  Begin(true, 12);
  ASSERT_TRUE(engine->heldCopy(0).done());
  const Scene& held = engine->heldCopy(0).scene();
  ASSERT_EQ(held.roots().size(), 1u);
  const Object* level = held.roots()[0].get();
  EXPECT_FALSE(engine->FindObjectByName("Level"));
  EXPECT_FALSE(engine->FindObjectByName("Start"));
  EXPECT_TRUE(engine->FindAll<CopyProbe>(true).empty());
  EXPECT_EQ(engine->scenes().size(), 1u);
  // Inside the copy, references already point where the hand-over will have them.
  const Object* start = held.FindByPath("Level/Start");
  ASSERT_TRUE(start && start->GetComponent<CopyProbe>());
  EXPECT_EQ(start->GetComponent<CopyProbe>()->target.get(), held.FindByPath("Level/End"));

  // Instantiates of another pose, parent or template object, or with the template's own pose, build
  // plainly (into the loading scene) and leave the copy held.
  std::shared_ptr<Template> tmpl = engine->assets().Load<Template>("t/level.json");
  ASSERT_TRUE(tmpl);
  const std::shared_ptr<Template> twin = Template::FromDoc(tmpl->doc());
  Object& holder = engine->CreateObject("Holder");
  const glm::quat none(1, 0, 0, 0);
  const std::vector<std::pair<std::string, std::function<Object*()>>> others = {
      {"another position", [&] { return Instantiate(*engine, *tmpl, tmpl->position() + glm::vec3(0, 1, 0), none); }},
      {"another rotation", [&] { return Instantiate(*engine, *tmpl, tmpl->position(), tmpl->rotation()); }},
      {"a parent", [&] { return Instantiate(*engine, *tmpl, tmpl->position(), none, &holder.transform()); }},
      {"another template object", [&] { return Instantiate(*engine, *twin, tmpl->position(), none); }},
      {"the template's own pose", [&] { return Instantiate(*engine, *tmpl); }},
  };
  for (const auto& [what, instantiate] : others) {
    SCOPED_TRACE(what);
    const Object* built = instantiate();
    ASSERT_TRUE(built);
    EXPECT_NE(built, level);
    EXPECT_EQ(engine->scenes()[0]->path(), "loading.json");
    ASSERT_EQ(engine->copiesHeld(), 1u);
    EXPECT_EQ(held.roots().size(), 1u);
  }
  for (const auto& [object, probe] : HeldProbes()) EXPECT_FALSE(g_hooked.count(probe)) << object->name();

  // The game scene's Instantiate takes the very objects built ahead.
  LoadGame();
  EXPECT_EQ(engine->copiesHeld(), 0u);
  EXPECT_EQ(engine->FindObjectByName("Level"), level);
  EXPECT_EQ(engine->FindObjectByName("Level")->scene(), &engine->activeScene());
  EXPECT_EQ(engine->FindObjectByPath("Level/Part/Bolt")->scene(), &engine->activeScene());
}

TEST_F(CopyAheadTest, ACopyNeverAskedForIsFreedWithoutHooks) {
  const std::vector<std::pair<std::string, std::function<void()>>> ends = {
      {"another scene loaded instead", [&] {
         engine->LoadScene(2);
         Frames(2);
       }},
      {"the load after its scene's", [&] {
         WriteFiles("[0, 0, 1]");  // the manager's first frame builds the level elsewhere
         engine->LoadScene(1);
         Frames(2);
         ASSERT_TRUE(engine->FindObjectByName("Level"));
         EXPECT_EQ(engine->copiesHeld(), 1u);  // still held while its scene is loaded
         engine->LoadScene(2);
         Frames(1);
       }},
      {"a new preparation", [&] { engine->PrepareSceneLoad(2); }},
      {"a failure", [&] { engine->Fail("the run cannot go on"); }},
      {"the engine's end", [&] { engine.reset(); }},
  };
  for (const auto& [what, end] : ends) {
    SCOPED_TRACE(what);
    WriteFiles();
    Begin(true, 12);
    const auto probes = HeldProbes();
    ASSERT_FALSE(probes.empty());
    end();
    if (engine) {
      EXPECT_EQ(engine->copiesHeld(), 0u);
    }
    for (const auto& [object, probe] : probes) {
      EXPECT_FALSE(object);
      EXPECT_FALSE(g_hooked.count(probe));
    }
  }
}

TEST_F(CopyAheadTest, AFileChangedAfterTheCopyReadItIsReadAgain) {
  const std::string changed =
      R"({"name": "Part", "layer": 7, "components": [{"type": "CopyProbe", "label": "part2"}]})";
  Begin(true, 12);
  ASSERT_TRUE(engine->heldCopy(0).done());
  const Object* level = engine->heldCopy(0).scene().roots()[0].get();
  WriteAsset("t/part.json", changed);
  const Loaded ahead = LoadGame();
  EXPECT_NE(engine->FindObjectByName("Level"), level);
  ASSERT_TRUE(engine->FindObjectByPath("Level/Part"));
  EXPECT_EQ(engine->FindObjectByPath("Level/Part")->layer(), 5);  // the level's entry sets it
  EXPECT_FALSE(engine->FindObjectByPath("Level/Part/Bolt"));
  Begin(false, 12);
  const Loaded plain = LoadGame();
  EXPECT_EQ(ahead.scenes, plain.scenes);
  EXPECT_EQ(ahead.log, plain.log);
}

}  // namespace
