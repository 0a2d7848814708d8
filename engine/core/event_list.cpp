#include "engine/core/event_list.h"

#include "engine/core/log.h"

namespace eng {

bool BoundCall::Run(const Value& raised) const {
  Component* t = target.get();
  if (!t) return false;
  const MethodInfo* m = t->type() ? t->type()->FindMethod(method) : nullptr;
  if (!m) {
    Log::Error("Event call: " + t->typeName() + " has no method \"" + method + "\"");
    return false;
  }
  if (!recordField.empty()) {
    const auto* r = std::get_if<RecordRef>(&raised);
    const TypeInfo* type = r && r->ptr ? Registry::Get().Of(r->type) : nullptr;
    const FieldInfo* f = type ? type->FindField(recordField) : nullptr;
    if (!f) {
      Log::Error("Event call " + t->typeName() + "." + method +
                 ": the list was not raised with a record that has a field \"" + recordField + "\"");
      return false;
    }
    const Value v = f->get(r->ptr);
    m->call(t, m->accepts(v) ? v : Value{});
  } else if (hasArgument)
    m->call(t, argument);
  else if (m->accepts(raised))
    m->call(t, raised);
  else
    m->call(t, Value{});
  return true;
}

void RunBoundCalls(const std::vector<BoundCall>& calls, const Value& raised) {
  if (calls.empty()) return;
  std::vector<BoundCall> copy = calls;
  for (const BoundCall& c : copy) c.Run(raised);
}

void EventList::AddCall(Component* target, std::string method) {
  calls_.push_back({target, std::move(method), false, {}, {}});
}

void EventList::AddCall(Component* target, std::string method, Value argument) {
  calls_.push_back({target, std::move(method), true, std::move(argument), {}});
}

int EventList::AddListener(Listener l) {
  listeners_.emplace_back(nextId_, std::move(l));
  return nextId_++;
}

void EventList::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void EventList::Invoke(const Value& argument) const {
  RunBoundCalls(calls_, argument);
  auto listeners = listeners_;
  for (auto& [id, l] : listeners) l(argument);
}

namespace {

// Passes errors on with the method's name and the kind it takes in front ("Door.Open takes a
// float: "), written only when there is an error, and counts them.
class ArgumentContext final : public ReadContext {
 public:
  ArgumentContext(ReadContext& inner, const Component& comp, const std::string& method, const MethodInfo& m)
      : inner_(inner), comp_(comp), method_(method), m_(m) {}
  void Error(const JsonPath& at, const std::string& message) override {
    ++errors;
    inner_.Error(at, Takes(comp_, method_, m_) + ": " + message);
  }
  Target Resolve(int64_t id) override { return inner_.Resolve(id); }
  AssetDB* assets() override { return inner_.assets(); }
  int errors = 0;

  static std::string Takes(const Component& comp, const std::string& method, const MethodInfo& m) {
    return comp.typeName() + "." + method + " takes " + ArgDescription(m);
  }

 private:
  ReadContext& inner_;
  const Component& comp_;
  const std::string& method_;
  const MethodInfo& m_;
};

// The component a call entry names: its "target" (and "component"), or null after an error.
Component* CallTarget(const nlohmann::json& e, const std::string& name, ReadContext& ctx,
                      const JsonPath& ip, bool& nullTarget) {
  auto target = e.find("target");
  if (target == e.end()) {
    ctx.Error(ip, "event call without \"target\"");
    return nullptr;
  }
  if (target->is_null()) {
    nullTarget = true;
    return nullptr;
  }
  if (!target->is_number_integer()) {
    ctx.Error(ip.Verbatim("target"), "expected the local id of the called component or its object");
    return nullptr;
  }
  ReadContext::Target t = ctx.Resolve(target->get<int64_t>());
  if (!t.object) {
    ctx.Error(ip.Verbatim("target"), "dangling reference " + target->dump());
    return nullptr;
  }
  if (auto typeKey = e.find("component"); typeKey != e.end()) {
    if (!typeKey->is_string()) {
      ctx.Error(ip.Verbatim("component"), "expected a component type name");
      return nullptr;
    }
    const std::string& want = typeKey->get_ref<const std::string&>();
    if (t.component) {
      if (t.component->typeName() == want) return t.component;
      ctx.Error(ip.Verbatim("component"),
                "target " + target->dump() + " is a " + t.component->typeName() + ", not " + want);
      return nullptr;
    }
    for (auto& c : t.object->components())
      if (c->typeName() == want) return c.get();
    ctx.Error(ip.Verbatim("component"), "object \"" + t.object->name() + "\" has no component " + typeKey->dump());
    return nullptr;
  }
  if (t.component) return t.component;
  for (auto& c : t.object->components())
    if (c->type() && c->type()->FindMethod(name)) return c.get();
  ctx.Error(ip.Verbatim("method"),
            "no component of object \"" + t.object->name() + "\" has a method \"" + name + "\"");
  return nullptr;
}

nlohmann::json ArgumentJson(const Value& v, WriteContext& c) {
  struct V {
    WriteContext& c;
    nlohmann::json operator()(std::monostate) const { return nullptr; }
    nlohmann::json operator()(bool b) const { return b; }
    nlohmann::json operator()(int i) const { return i; }
    nlohmann::json operator()(float f) const { return detail::FloatJson(f); }
    nlohmann::json operator()(const std::string& s) const { return s; }
    nlohmann::json operator()(glm::vec2 a) const { return FieldTraits<glm::vec2>::Write(a, c); }
    nlohmann::json operator()(glm::vec3 a) const { return FieldTraits<glm::vec3>::Write(a, c); }
    nlohmann::json operator()(glm::vec4 a) const { return FieldTraits<glm::vec4>::Write(a, c); }
    nlohmann::json operator()(glm::quat q) const { return FieldTraits<glm::quat>::Write(q, c); }
    nlohmann::json operator()(Color a) const { return FieldTraits<Color>::Write(a, c); }
    nlohmann::json operator()(const Ref<Object>& r) const { return FieldTraits<Ref<Object>>::Write(r, c); }
    nlohmann::json operator()(const Ref<Component>& r) const {
      return FieldTraits<Ref<Component>>::Write(r, c);
    }
    nlohmann::json operator()(const RecordRef&) const { return nullptr; }
  };
  return std::visit(V{c}, v);
}

}  // namespace

void ReadBoundCalls(std::vector<BoundCall>& out, const nlohmann::json& j, ReadContext& ctx,
                    const JsonPath& p, const TypeInfo* record) {
  out.clear();
  if (j.is_null()) return;
  if (!j.is_array()) return ctx.Error(p, "expected a list of event calls {\"target\": id, \"method\": name}");
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const JsonPath ip = p.Index(i);
    const nlohmann::json& e = j[i];
    if (!e.is_object()) {
      ctx.Error(ip, "expected an event call {\"target\": id, \"method\": name}");
      continue;
    }
    bool bad = false;
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "component" && it.key() != "argument" &&
          it.key() != "recordField") {
        ctx.Error(ip.Verbatim(it.key()), "unknown event call key \"" + it.key() + "\"");
        bad = true;
      }
    auto method = e.find("method");
    if (method == e.end() || !method->is_string() || method->get_ref<const std::string&>().empty()) {
      ctx.Error(ip, "event call without \"method\"");
      continue;
    }
    const std::string& name = method->get_ref<const std::string&>();
    bool nullTarget = false;
    Component* comp = CallTarget(e, name, ctx, ip, nullTarget);
    if (!comp) {
      // An empty slot stays (and is skipped when raised), as a freed target would be.
      if (nullTarget && !bad) out.push_back({nullptr, name, false, {}, {}});
      continue;
    }
    const MethodInfo* m = comp->type() ? comp->type()->FindMethod(name) : nullptr;
    if (!m) {
      ctx.Error(ip.Verbatim("method"), comp->typeName() + " has no method \"" + name + "\"");
      continue;
    }
    BoundCall call{comp, name, false, {}, {}};
    if (auto rf = e.find("recordField"); rf != e.end()) {
      if (!rf->is_string() || rf->get_ref<const std::string&>().empty()) {
        ctx.Error(ip.Verbatim("recordField"), "expected the name of a field of the raised record");
        continue;
      }
      if (e.contains("argument")) {
        ctx.Error(ip.Verbatim("recordField"), "a call takes either \"argument\" or \"recordField\"");
        continue;
      }
      if (m->arg == ArgKind::None || m->arg == ArgKind::Record) {
        ctx.Error(ip.Verbatim("recordField"), ArgumentContext::Takes(*comp, name, *m) + ", not a field of a record");
        continue;
      }
      if (record && !record->FindField(rf->get_ref<const std::string&>())) {
        ctx.Error(ip.Verbatim("recordField"), record->name + " has no field \"" + rf->get<std::string>() + "\"");
        continue;
      }
      call.recordField = rf->get_ref<const std::string&>();
    }
    if (auto a = e.find("argument"); a != e.end()) {
      if (!m->readArg) {
        ctx.Error(ip.Verbatim("argument"), ArgumentContext::Takes(*comp, name, *m) +
                                               (m->arg == ArgKind::Record ? "; it cannot be given in a file" : ""));
        continue;
      }
      ArgumentContext actx(ctx, *comp, name, *m);
      m->readArg(*a, actx, ip.Verbatim("argument"), call.argument);
      if (actx.errors) continue;
      call.hasArgument = true;
    }
    if (!bad) out.push_back(std::move(call));
  }
}

nlohmann::json WriteBoundCalls(const std::vector<BoundCall>& calls, WriteContext& ctx) {
  nlohmann::json a = nlohmann::json::array();
  for (const BoundCall& c : calls) {
    nlohmann::json e = {{"target", FieldTraits<Ref<Component>>::Write(c.target, ctx)}, {"method", c.method}};
    if (c.hasArgument) e["argument"] = ArgumentJson(c.argument, ctx);
    if (!c.recordField.empty()) e["recordField"] = c.recordField;
    a.push_back(std::move(e));
  }
  return a;
}

}  // namespace eng
