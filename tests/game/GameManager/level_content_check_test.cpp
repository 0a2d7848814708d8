// --validate refuses content that loads but cannot be played: no chapters, a chapter without
// levels, null entries, a level that cannot be won, and a start or a road absurdly far out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/data/loader.h"
#include "support/fixture.h"

namespace {

// Builds a tiny game as a map from asset path to JSON text, checks that it validates without
// errors, then breaks it one edit at a time and checks the single error each edit yields. Each
// case's files come from a fresh copy of the playable game with one piece of text swapped. They
// are then written to the fixture's asset directory and the validator runs over it. That directory
// is shared by the cases, so it has to be emptied before each one.
class LevelContentCheckTest : public testing_support::EngineTest {
 protected:
  // A game that can be played: one chapter of one level, won at its gate.
  std::map<std::string, std::string> Playable() const {
    // The files form a chain: scene to chapter to level to gate template. The gate counts as
    // winnable because its layer 10 is in winLayer and it has a collider. The cases search this
    // text literally, so changing even its spacing can stop an edit from matching.
    return {
        {"scenes/game.json",
         R"({"objects": [{"name": "GameManager", "components": [{"type": "GameManager",
              "playerStartPosition": [0, 0, 0], "chapters": ["chapters/a.json"], "winLayer": [10]}]}]})"},
        {"chapters/a.json",
         R"({"type": "ChapterData", "chapterName": "A", "levelTemplates": ["levels/a0.json"]})"},
        {"levels/a0.json",
         R"({"name": "Level", "children": [
              {"name": "Ground", "position": [0, -0.5, 10], "scale": [6, 1, 24], "components": [{"type": "BoxCollider"}]},
              {"name": "Gate", "template": "templates/gate.json", "position": [0, 0, 20]}]})"},
        {"templates/gate.json",
         R"({"name": "Gate", "layer": 10, "components": [{"type": "BoxCollider", "isTrigger": true}],
              "children": [{"name": "Post", "components": [{"type": "BoxCollider"}]}]})"},
    };
  }
  // Replaces `from` with `to` in one file of the playable game.
  std::map<std::string, std::string> With(const std::string& file, const std::string& from,
                                          const std::string& to) const {
    auto files = Playable();
    // Only the first match is replaced. A mistyped path makes operator[] add an empty text, so the
    // search fails and is reported below.
    const size_t at = files[file].find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not stop the function, and replace() at npos would throw.
    if (at != std::string::npos) files[file].replace(at, from.size(), to);
    return files;
  }
  std::vector<std::string> Validate(const std::map<std::string, std::string>& files) {
    for (auto& [path, text] : files) WriteAsset(path, text);
    return eng::ValidateAssets(assets.str());
  }
};

TEST_F(LevelContentCheckTest, APlayableGamePasses) {
  auto errors = Validate(Playable());
  // The message is evaluated only on failure, when the list is not empty, so front() has an
  // element to return.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LevelContentCheckTest, ContentThatCannotBePlayedIsAnErrorAtItsPlace) {
  const std::string manager = "/objects/0/components/0";
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    // Where the error is expected, which need not be the file edited: moving the gate template to
    // layer 9 is reported against levels/a0.json, at its root.
    std::string file, pointer, message;
  };
  // The table is built before the loop, so an edit that finds no match is reported without a case
  // name, only with the text sought.
  const Case cases[] = {
      {"no chapters", With("scenes/game.json", R"("chapters/a.json")", ""), "scenes/game.json",
       manager + "/chapters", "the game manager has no chapters, so the game has no level to play"},
      {"no chapter list", With("scenes/game.json", R"("chapters": ["chapters/a.json"],)", ""),
       "scenes/game.json", manager, "the game manager has no chapters, so the game has no level to play"},
      {"a null chapter", With("scenes/game.json", R"("chapters/a.json")", R"("chapters/a.json", null)"),
       "scenes/game.json", manager + "/chapters/1", "chapter 1 is null: there is no chapter to play"},
      {"a chapter without levels", With("chapters/a.json", R"("levels/a0.json")", ""), "chapters/a.json",
       "/levelTemplates", "the chapter has no levelTemplates, so it has no level to play"},
      {"a null level", With("chapters/a.json", R"("levels/a0.json")", R"(null, "levels/a0.json")"),
       "chapters/a.json", "/levelTemplates/0", "level 0 of the chapter is null: there is no level to build"},
      {"a level without its gate",
       With("levels/a0.json", R"("template": "templates/gate.json")", R"("layer": 0)"), "levels/a0.json", "/",
       "the level has no win gate: no object with a collider on the game manager's win layers (10), so it "
       "cannot be won"},
      {"a gate off the win layers", With("templates/gate.json", R"("layer": 10)", R"("layer": 9)"),
       "levels/a0.json", "/",
       "the level has no win gate: no object with a collider on the game manager's win layers (10), so it "
       "cannot be won"},
      {"no win layers", With("scenes/game.json", R"(, "winLayer": [10])", ""), "levels/a0.json", "/",
       "the level has no win gate: no object with a collider on the game manager's win layers (none), so it "
       "cannot be "
       "won"},
      {"a start far out", With("scenes/game.json", "[0, 0, 0]", "[3e38, 0, 0]"), "scenes/game.json",
       manager + "/playerStartPosition/0",
       "playerStartPosition 3e+38 is beyond the playable reach of ±10000 m"},
      {"a road far out", With("levels/a0.json", "[0, -0.5, 10]", "[0, -0.5, 3e38]"), "levels/a0.json",
       "/children/0/position/2", "position 3e+38 is beyond the playable reach of ±10000 m"},
      {"a road stretched out", With("levels/a0.json", "[6, 1, 24]", "[6, 1, -3e38]"), "levels/a0.json",
       "/children/0/scale/2", "scale -3e+38 is beyond the playable reach of ±10000 m"},
      {"a gate far out in its template",
       With("templates/gate.json", R"("name": "Post")", R"("name": "Post", "position": [0, 20000, 0])"),
       "templates/gate.json", "/children/0/position/1",
       "position 20000 is beyond the playable reach of ±10000 m"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakeEngine();
    std::filesystem::remove_all(assets.path());
    // remove_all deletes the directory itself too, so it must exist again before the files are
    // written.
    std::filesystem::create_directories(assets.path());
    auto errors = Validate(k.files);
    // Exactly one error also shows that a fault sets off no follow-on errors. ASSERT ends the
    // whole test here, skipping later cases, because the checks below read errors[0].
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[0] + "\n" + errors.back());
    // Dots in the path are escaped to match literally, and both numbers must be at least 1:
    // "levels/a0.json:2:5: " matches, "levels/a0.json:0:5: " does not.
    const std::regex line("^" + std::regex_replace(k.file, std::regex(R"([.])"), R"(\.)") +
                          R"(:[1-9][0-9]*:[1-9][0-9]*: )");
    EXPECT_TRUE(std::regex_search(errors[0], line)) << errors[0];
    // A plain search, since the messages contain parentheses that a regex would interpret. The
    // closing bracket pins the whole pointer: "(at /)" does not match "(at /children/0)".
    EXPECT_NE(errors[0].find(": " + k.message + " (at " + k.pointer + ")"), std::string::npos) << errors[0];
  }
}

}  // namespace
