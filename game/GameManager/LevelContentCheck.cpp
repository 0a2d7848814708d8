#include "GameManager/LevelContentCheck.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/data/loader.h"
#include "engine/data/validate.h"
#include "engine/physics/collider.h"

namespace {

using nlohmann::json;

std::string Member(const std::string& pointer, const std::string& key) {
  return pointer + "/" + eng::JsonPointerEscape(key);
}
std::string Element(const std::string& pointer, size_t index) {
  return pointer + "/" + std::to_string(index);
}

std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A vector member ("position", "scale", "playerStartPosition") with a coordinate beyond reach.
void CheckReach(eng::AssetCheck& check, const eng::JsonDoc& doc, const json& holder,
                const std::string& pointer, const char* key, const char* what) {
  auto it = holder.find(key);
  if (it == holder.end() || !it->is_array()) return;  // a mistake of form, reported by the load
  for (size_t i = 0; i < it->size(); ++i) {
    const json& v = (*it)[i];
    if (!v.is_number() || std::fabs(v.get<double>()) <= kPlayableReach) continue;
    check.Error(doc, Element(Member(pointer, key), i),
                std::string(what) + " " + Number(v.get<double>()) + " is beyond the playable reach of ±" +
                    Number(kPlayableReach) + " m");
  }
}

// Walks an object entry, the templates it is made from and its children, checking where each
// stands; each template file is walked once.
class ReachWalk {
 public:
  explicit ReachWalk(eng::AssetCheck& check) : check_(check) {}

  void Entry(const eng::JsonDoc& doc, const json& entry, const std::string& pointer, int depth) {
    if (!entry.is_object() || depth > 16) return;  // mistakes of form and loops: the load reports them
    CheckReach(check_, doc, entry, pointer, "position", "position");
    CheckReach(check_, doc, entry, pointer, "scale", "scale");
    if (auto t = entry.find("template"); t != entry.end() && t->is_string())
      Template(t->get<std::string>(), depth);
    auto children = entry.find("children");
    if (children == entry.end() || !children->is_array()) return;
    const std::string list = Member(pointer, "children");
    for (size_t i = 0; i < children->size(); ++i) Entry(doc, (*children)[i], Element(list, i), depth + 1);
  }

  void Template(const std::string& path, int depth) {
    for (const std::string& seen : walked_)
      if (seen == path) return;
    walked_.push_back(path);
    std::vector<std::string> ignored;  // a template that does not load is reported by its own check
    if (auto tmpl = check_.engine().assets().Load<eng::Template>(path, &ignored))
      Entry(tmpl->doc(), tmpl->doc().root, "", depth + 1);
  }

 private:
  eng::AssetCheck& check_;
  std::vector<std::string> walked_;
};

std::string LayerList(uint32_t bits) {
  std::string out;
  for (int l = 0; l < 32; ++l)
    if (bits & (1u << l)) out += (out.empty() ? "" : ", ") + std::to_string(l);
  return out.empty() ? "none" : out;
}

bool HasWinGate(const eng::Object& o, uint32_t winBits) {
  if ((winBits & (1u << o.layer())) && o.GetComponent<eng::Collider>()) return true;
  for (auto& c : o.children())
    if (HasWinGate(*c, winBits)) return true;
  return false;
}

// The level as the game builds it (hooks left out): does anything on a win layer carry a collider?
void CheckWinGate(eng::AssetCheck& check, const eng::Template& level, uint32_t winBits) {
  std::vector<std::string> ignored;  // the level's own mistakes are reported by its own check
  eng::Object* root =
      eng::Instantiate(check.engine(), level, {}, {}, nullptr, &ignored, eng::BuildOptions{false});
  if (!root) return;
  const bool won = HasWinGate(*root, winBits);
  check.engine().DestroyImmediate(root);
  if (!won)
    check.Error(level.doc(), "",
                "the level has no win gate: no object with a collider on the game manager's win layers (" +
                    LayerList(winBits) + "), so it cannot be won");
}

void CheckChapter(eng::AssetCheck& check, const std::string& path, uint32_t winBits, ReachWalk& reach) {
  const eng::JsonDoc* doc = check.Doc(path);
  if (!doc || !doc->root.is_object()) return;  // a chapter that does not load is reported on its own
  const json& root = doc->root;
  auto levels = root.find("levelTemplates");
  if (levels == root.end() || (levels->is_array() && levels->empty())) {
    check.Error(*doc, levels == root.end() ? "" : "/levelTemplates",
                "the chapter has no levelTemplates, so it has no level to play");
    return;
  }
  if (!levels->is_array()) return;  // a mistake of form, reported by the load
  for (size_t i = 0; i < levels->size(); ++i) {
    const json& entry = (*levels)[i];
    const std::string pointer = Element("/levelTemplates", i);
    if (entry.is_null()) {
      check.Error(*doc, pointer,
                  "level " + std::to_string(i) + " of the chapter is null: there is no level to build");
      continue;
    }
    if (!entry.is_string()) continue;
    std::vector<std::string> ignored;
    auto level = check.engine().assets().Load<eng::Template>(entry.get<std::string>(), &ignored);
    if (!level) continue;  // reported where the chapter is loaded
    CheckWinGate(check, *level, winBits);
    reach.Template(entry.get<std::string>(), 0);
  }
}

// A game manager's entry in a scene file: its chapters, their levels and the player's start.
void CheckGameManager(eng::AssetCheck& check, const eng::JsonDoc& doc, const json& entry,
                      const std::string& pointer, ReachWalk& reach) {
  CheckReach(check, doc, entry, pointer, "playerStartPosition", "playerStartPosition");
  uint32_t winBits = 0;
  if (auto w = entry.find("winLayer"); w != entry.end()) {
    // As a layer mask reads it: bits, -1 for every layer, or a list of layer numbers.
    if (w->is_number_integer()) {
      const int64_t bits = w->get<int64_t>();
      winBits = bits == -1                          ? 0xFFFFFFFFu
                : bits >= 0 && bits <= 0xFFFFFFFFll ? static_cast<uint32_t>(bits)
                                                    : 0u;
    }
    if (w->is_array())
      for (const json& l : *w)
        if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() < 32)
          winBits |= 1u << l.get<int>();
  }
  auto chapters = entry.find("chapters");
  if (chapters == entry.end() || (chapters->is_array() && chapters->empty())) {
    check.Error(doc, chapters == entry.end() ? pointer : Member(pointer, "chapters"),
                "the game manager has no chapters, so the game has no level to play");
    return;
  }
  if (!chapters->is_array()) return;  // a mistake of form, reported by the load
  for (size_t i = 0; i < chapters->size(); ++i) {
    const json& c = (*chapters)[i];
    if (c.is_null())
      check.Error(doc, Element(Member(pointer, "chapters"), i),
                  "chapter " + std::to_string(i) + " is null: there is no chapter to play");
    else if (c.is_string())
      CheckChapter(check, c.get<std::string>(), winBits, reach);
  }
}

// Every game manager placed in a scene file (its objects and their children).
void FindGameManagers(eng::AssetCheck& check, const eng::JsonDoc& doc, const json& entry,
                      const std::string& pointer, ReachWalk& reach) {
  if (!entry.is_object()) return;
  if (auto comps = entry.find("components"); comps != entry.end() && comps->is_array())
    for (size_t i = 0; i < comps->size(); ++i) {
      const json& c = (*comps)[i];
      if (c.is_object() && c.value("type", json()) == "GameManager")
        CheckGameManager(check, doc, c, Element(Member(pointer, "components"), i), reach);
    }
  if (auto children = entry.find("children"); children != entry.end() && children->is_array())
    for (size_t i = 0; i < children->size(); ++i)
      FindGameManagers(check, doc, (*children)[i], Element(Member(pointer, "children"), i), reach);
}

void CheckLevelContent(eng::AssetCheck& check) {
  ReachWalk reach(check);
  for (const std::string& path : check.paths()) {
    const eng::JsonDoc* doc = check.Doc(path);
    if (!doc || !doc->root.is_object()) continue;
    auto objects = doc->root.find("objects");
    if (objects == doc->root.end() || !objects->is_array()) continue;  // not a scene
    for (size_t i = 0; i < objects->size(); ++i)
      FindGameManagers(check, *doc, (*objects)[i], Element("/objects", i), reach);
  }
}

}  // namespace

void AddLevelContentChecks() {
  eng::AddAssetCheck("level content", CheckLevelContent);
}
