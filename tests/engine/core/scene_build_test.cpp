// A scene built ahead of its load over the frames before it: held apart until then, the same
// scene, reports and hooks as a plain load once loaded, rebuilt when a file it read has changed,
// and freed without hooks when its load does not come.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/inspect.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Logs its hooks and, when asked, a warning from its check, so the log shows their order.
class Probe : public Component {
 public:
  static void Reflect(TypeBuilder<Probe>& t) {
    t.Field("label", &Probe::label);
    t.Field("target", &Probe::target);
    t.Field("peer", &Probe::peer);
    t.Field("warn", &Probe::warn);
  }
  std::string label = "p";
  Ref<Object> target;
  Ref<Probe> peer;
  bool warn = false;
  void OnValidate() override {
    if (warn) Log::Warning(label + " checked");
  }
  void OnCreate() override { Log::Info(label + ".create"); }
  void OnEnable() override { Log::Info(label + ".enable"); }
  void OnDisable() override { Log::Info(label + ".disable"); }
  void OnDestroy() override { Log::Info(label + ".destroy"); }
};

constexpr const char* kGame = R"({"name": "Game", "extra": 1, "objects": [
  {"name": "A", "id": 1, "layer": 2,
   "components": [{"type": "Probe", "id": 2, "label": "a", "target": 5, "peer": 6, "warn": true}],
   "children": [{"name": "A1", "components": [{"type": "Probe", "label": "a1", "speed": 3}]},
                {"name": "A2", "active": false, "components": [{"type": "Probe", "label": "a2"}]}]},
  {"name": "Gate", "template": "t/gate.json"},
  {"name": "B", "id": 5,
   "children": [{"name": "B1", "components": [{"type": "Probe", "id": 6, "label": "b1", "peer": 2, "enabled": false}]}]},
  {"name": "C", "components": [{"type": "Nope"}], "children": 3}]})";

class SceneBuildTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<Probe>("Probe");
    WriteFiles();
  }
  void WriteFiles() {
    WriteAsset("loading.json", R"({"objects": [{"name": "Splash", "components": [{"type": "Probe", "label": "splash"}]}]})");
    WriteAsset("game.json", kGame);
    WriteAsset("t/gate.json", R"({"name": "Gate", "layer": 4, "components": [{"type": "Probe", "label": "gate", "warn": true}]})");
    WriteAsset("other.json", R"({"objects": [{"name": "Other"}]})");
  }

  // A fresh engine in the loading scene, the game scene prepared when asked.
  void Begin(bool prepare) {
    MakeEngine();
    engine->SetBuildScenes({"loading.json", "game.json", "other.json"});
    ASSERT_TRUE(engine->LoadSceneNow(0));
    if (prepare) engine->PrepareSceneLoad(1);
    log->Clear();
  }

  struct Loaded {
    nlohmann::json scenes;
    std::vector<std::string> log;
  };
  // Runs `frames` frames, then the frame that loads the game scene.
  Loaded LoadAfter(int frames) {
    Frames(frames);
    engine->LoadScene(1);
    engine->Step(1.f / 60);
    Loaded out{InspectScenes(*engine), {}};
    for (const LogLine& l : log->lines()) out.log.push_back(std::string(LogLevelName(l.level)) + " " + l.text);
    return out;
  }
  Loaded PlainLoadAfter(int frames) {
    Begin(false);
    return LoadAfter(frames);
  }

  bool Logged(const std::string& text) const {
    for (const LogLine& l : log->lines())
      if (l.text == text) return true;
    return false;
  }
};

TEST_F(SceneBuildTest, APreparedLoadGivesThePlainLoadsSceneReportsAndHooks) {
  // Loads before the build began, with it begun, part-built and complete.
  for (int frames : {0, 1, 2, 8}) {
    SCOPED_TRACE(frames);
    const Loaded plain = PlainLoadAfter(frames);
    Begin(true);
    Frames(frames);
    if (frames == 2) {
      ASSERT_TRUE(engine->preparedBuild());
      EXPECT_FALSE(engine->preparedBuild()->done());
    }
    if (frames == 8) {
      ASSERT_TRUE(engine->preparedBuild());
      EXPECT_TRUE(engine->preparedBuild()->done());
    }
    const Loaded prepared = LoadAfter(0);
    EXPECT_EQ(prepared.scenes, plain.scenes);
    EXPECT_EQ(prepared.log, plain.log);
    EXPECT_FALSE(engine->preparedBuild());
  }
  // What the plain load gives, for the record: the checks' lines, the hooks root by root (creation
  // then enable hooks of each tree; none for the inactive A2 nor the disabled b1's enable), then
  // the file's errors.
  const Loaded plain = PlainLoadAfter(0);
  const std::vector<std::string> hooks(plain.log.begin(), plain.log.begin() + 11);
  EXPECT_EQ(hooks, (std::vector<std::string>{"Info splash.disable", "Info splash.destroy", "Warning gate checked",
                                             "Warning a checked", "Info a.create", "Info a1.create", "Info a.enable",
                                             "Info a1.enable", "Info gate.create", "Info gate.enable",
                                             "Info b1.create"}));
  ASSERT_EQ(plain.log.size(), 15u);
  EXPECT_NE(plain.log[11].find("game.json:1:"), std::string::npos);
  EXPECT_NE(plain.log[11].find("unknown scene key \"extra\""), std::string::npos);
  EXPECT_NE(plain.log[12].find("unknown component type \"Nope\""), std::string::npos);
  EXPECT_NE(plain.log[13].find("expected a list of children (at /objects/3/children)"), std::string::npos);
  EXPECT_NE(plain.log[14].find("unknown field \"speed\" of Probe (at /objects/0/children/0/components/0/speed)"),
            std::string::npos);
}

TEST_F(SceneBuildTest, APreparedSceneIsFoundByNoSearchAndRunsNoHooksUntilItsLoad) {
  Begin(true);
  Frames(8);
  const SceneBuild* build = engine->preparedBuild();
  ASSERT_TRUE(build && build->done());
  ASSERT_EQ(build->scene().roots().size(), 4u);  // A, Gate, B, C
  EXPECT_EQ(engine->scenes().size(), 1u);
  EXPECT_EQ(engine->activeScene().path(), "loading.json");
  EXPECT_FALSE(engine->FindObjectByName("A"));
  EXPECT_FALSE(engine->FindObjectByPath("B/B1"));
  const std::vector<Probe*> probes = engine->FindAll<Probe>(true);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0]->label, "splash");
  EXPECT_EQ(engine->FindFirst<Probe>(), probes[0]);
  int visited = 0;
  engine->ForEachObject(true, [&](Object&) { return ++visited > 0; });
  EXPECT_EQ(visited, 1);
  EXPECT_TRUE(log->lines().empty()) << log->lines().front().text;  // no hook, no check's line yet

  // References inside the build already point where the load will have them.
  const Object& a = *build->scene().roots()[0];
  const Probe* probe = a.GetComponent<Probe>();
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->target.get(), build->scene().roots()[2].get());
  ASSERT_TRUE(probe->peer);
  EXPECT_EQ(probe->peer->label, "b1");

  LoadAfter(0);
  EXPECT_TRUE(Logged("a checked"));
  EXPECT_TRUE(Logged("a.create"));
  ASSERT_TRUE(engine->FindObjectByName("A"));
  EXPECT_EQ(engine->FindObjectByName("A"), &a);  // the very objects built ahead
}

TEST_F(SceneBuildTest, TheBuildWaitsWhileTheScenesFilesAreOnTheirWay) {
  const Loaded plain = PlainLoadAfter(12);
  Begin(true);
  bool filesIn = false;
  engine->SetSceneLoadGate([&] { return filesIn; });
  Frames(8);
  ASSERT_TRUE(engine->preparedBuild());
  EXPECT_TRUE(engine->preparedBuild()->scene().roots().empty());  // nothing built: a sound could be missing
  filesIn = true;
  Frames(3);
  EXPECT_TRUE(engine->preparedBuild()->done());
  const Loaded prepared = LoadAfter(1);
  EXPECT_EQ(prepared.scenes, plain.scenes);
  EXPECT_EQ(prepared.log, plain.log);
}

TEST_F(SceneBuildTest, AFileChangedAfterTheBuildReadItIsReadAgain) {
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"game.json", std::string(kGame).replace(std::string(kGame).find("\"layer\": 2"), 10, "\"layer\": 12")},
      {"t/gate.json", R"({"name": "Gate", "layer": 14, "components": [{"type": "Probe", "label": "gate"}]})"},
  };
  for (const auto& [file, text] : changes) {
    SCOPED_TRACE(file);
    WriteFiles();
    Begin(true);
    Frames(8);
    ASSERT_TRUE(engine->preparedBuild() && engine->preparedBuild()->done());
    WriteAsset(file, text);
    const Loaded prepared = LoadAfter(0);
    const Loaded plain = PlainLoadAfter(8);
    EXPECT_EQ(prepared.scenes, plain.scenes);
    EXPECT_EQ(prepared.log, plain.log);
    ASSERT_TRUE(engine->FindObjectByName("A") && engine->FindObjectByName("Gate"));
    EXPECT_EQ(engine->FindObjectByName(file == "game.json" ? "A" : "Gate")->layer(), file == "game.json" ? 12 : 14);
  }
}

TEST_F(SceneBuildTest, APreparedSceneWhoseLoadDoesNotComeIsFreedWithoutHooks) {
  const std::vector<std::pair<std::string, std::function<void()>>> ends = {
      {"another scene loaded", [&] {
         engine->LoadScene(2);
         engine->Step(1.f / 60);
         EXPECT_TRUE(engine->FindObjectByName("Other"));
       }},
      {"a new preparation", [&] { engine->PrepareSceneLoad(2); }},
      {"a failure", [&] { engine->Fail("the run cannot go on"); }},
      {"the engine's end", [&] { engine.reset(); }},
  };
  for (const auto& [what, end] : ends) {
    SCOPED_TRACE(what);
    Begin(true);
    Frames(8);
    ASSERT_TRUE(engine->preparedBuild());
    const Scene& held = engine->preparedBuild()->scene();
    std::vector<Ref<Object>> built;
    for (auto& root : held.roots()) built.emplace_back(root.get());
    end();
    for (const Ref<Object>& o : built) EXPECT_FALSE(o);
    if (engine) {
      EXPECT_FALSE(engine->preparedBuild());
    }
    for (const LogLine& l : log->lines()) {  // only the loading scene's own hooks
      EXPECT_EQ(l.text.find("checked"), std::string::npos) << l.text;
      for (const char* label : {"a.", "a1.", "a2.", "b1.", "gate."}) EXPECT_NE(l.text.rfind(label, 0), 0u) << l.text;
    }
  }
}

}  // namespace
