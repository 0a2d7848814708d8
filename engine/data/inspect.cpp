/*
 * Turns live scene state into JSON and type metadata into tab-separated text, both by walking the
 * field list of TypeInfo. InspectScenes calls InspectObject for the root objects of a scene, and
 * InspectObject recurses into the children, so the output nests as the hierarchy does.
 * DescribeType needs no scene: it builds a temporary instance and prints the defaults from that.
 */
#include "engine/data/inspect.h"

#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace eng {

nlohmann::json InspectObject(const Object& o) {
  PathWriteContext ctx;
  nlohmann::json j;
  j["name"] = o.name();
  j["path"] = o.path();
  j["active"] = o.activeSelf();
  j["activeInHierarchy"] = o.activeInHierarchy();
  j["layer"] = o.layer();
  j["tag"] = o.tag();
  glm::vec3 p = o.transform().position();
  j["position"] = {p.x, p.y, p.z};
  glm::vec3 s = o.transform().localScale();
  j["localScale"] = {s.x, s.y, s.z};
  glm::vec3 e = o.transform().eulerAngles();
  j["rotation"] = {e.x, e.y, e.z};
  nlohmann::json comps = nlohmann::json::array();
  for (auto& c : o.components()) {
    nlohmann::json cj;
    cj["type"] = c->typeName();
    cj["enabled"] = c->enabled();
    // Starts as an object because a default json is null: a component without type info, or with
    // no field that has a writer, then shows {}.
    nlohmann::json fields = nlohmann::json::object();
    if (const TypeInfo* t = c->type())
      for (auto& f : t->fields)
        if (f.write) fields[f.name] = f.write(c.get(), ctx);
    cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  // An explicit array, so an object without children prints [] and not null.
  nlohmann::json kids = nlohmann::json::array();
  for (auto& ch : o.children()) kids.push_back(InspectObject(*ch));
  j["children"] = std::move(kids);
  return j;
}

nlohmann::json InspectScenes(const Engine& engine) {
  nlohmann::json out;
  nlohmann::json scenes = nlohmann::json::array();
  auto dumpScene = [](const Scene& s) {
    nlohmann::json sj;
    sj["name"] = s.name();
    sj["buildIndex"] = s.buildIndex();
    sj["persistent"] = s.persistent();
    nlohmann::json objs = nlohmann::json::array();
    for (auto& r : s.roots()) objs.push_back(InspectObject(*r));
    sj["objects"] = std::move(objs);
    return sj;
  };
  for (auto& s : engine.scenes()) scenes.push_back(dumpScene(*s));
  // The persistent scene is added separately, so it is the last entry of the array.
  scenes.push_back(dumpScene(const_cast<Engine&>(engine).persistentScene()));
  out["scenes"] = std::move(scenes);
  const TimeState& t = engine.time();
  out["time"] = {{"time", t.time},
                 {"unscaledTime", t.unscaledTime},
                 {"frameCount", t.frameCount},
                 {"timeScale", t.timeScale},
                 {"targetFrameRate", t.targetFrameRate}};
  return out;
}

}  // namespace eng

namespace eng {

void DescribeType(const TypeInfo& type, std::ostream& out) {
  // Indexed by the number behind type.kind, so the entries must keep the order of the enumerators,
  // and a new kind needs a new entry.
  static const char* kinds[] = {"component", "record", "struct"};
  out << type.name << "\t" << kinds[static_cast<int>(type.kind)];
  if (type.base) out << "\tbase " << type.base->name;
  out << "\n";
  // A fresh instance gives the defaults.
  std::unique_ptr<Component> component = type.createComponent ? type.createComponent() : nullptr;
  // The record factory is tried only when no component was made. Both owners live until the
  // function returns, which keeps the instance pointer valid.
  std::shared_ptr<Record> record = !component && type.createRecord ? type.createRecord() : nullptr;
  const void* instance = component ? static_cast<const void*>(component.get()) : record.get();
  PathWriteContext ctx;
  out << "fields:\n";
  for (const FieldInfo& f : type.fields) {
    out << "  " << f.name << "\t" << f.typeName << "\t";
    // Tested first, so a property is labelled as one whatever its serialized flag says. A
    // serialized field without an instance or a writer gets an empty last column.
    if (f.property)
      out << (f.readOnly ? "(read-only property)" : "(property)");
    else if (!f.serialized)
      out << "(run-time state)";
    else if (instance && f.write)
      out << f.write(instance, ctx).dump();
    out << "\n";
  }
  out << "methods:\n";
  for (const MethodInfo& m : type.methods) out << "  " << m.name << "\t" << ArgDescription(m) << "\n";
  if (!type.commands.empty()) {
    out << "commands:\n";
    for (const CommandInfo& c : type.commands) out << "  " << c.name << "\n";
  }
}

}  // namespace eng
