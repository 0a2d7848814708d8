/*
 * Binds the calls listed in a scene file to component methods by name, and runs them. ReadCalls
 * turns the JSON list into UiCalls, checking target, method and argument against the live
 * components, and WriteCalls turns them back into JSON. Run looks the method up by name again each
 * time it is called. The method's ArgKind serves both ends: ReadArg checks a fixed argument
 * against it, and KindMatches decides whether an event's value may be passed on.
 */
#include "engine/ui/ui_event.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/serialize.h"

namespace eng {

static bool KindMatches(ArgKind k, const Value& v) {
  switch (k) {
    case ArgKind::Bool: return std::holds_alternative<bool>(v);
    case ArgKind::Int: return std::holds_alternative<int>(v);
    // A whole number suits a Float method too, just as ReadArg takes a JSON 2 where 2.0 would do.
    case ArgKind::Float: return std::holds_alternative<float>(v) || std::holds_alternative<int>(v);
    case ArgKind::String: return std::holds_alternative<std::string>(v);
    // None and Object end here, so Run gives such methods an empty Value instead of the event's.
    default: return false;
  }
}

// False means that nothing was called: the target is gone, has no type, or its type lacks the
// method. An event value of the wrong kind is not a failure.
bool UiCall::Run(const Value& eventValue) const {
  Component* c = target.get();
  if (!c || !c->type()) return false;
  const MethodInfo* m = c->type()->FindMethod(method);
  if (!m) return false;
  // A fixed argument wins over the event's value. Without one, a slider's 0.5 reaches a Float
  // method unchanged, while a String method gets an empty Value.
  if (hasArg) m->call(c, arg);
  else if (KindMatches(m->arg, eventValue)) m->call(c, eventValue);
  else m->call(c, Value{});
  return true;
}

namespace ui_detail {

static const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
  }
  return "?";
}

// The fixed argument of a call, checked against the method's kind. False on a mismatch.
static bool ReadArg(ArgKind kind, const nlohmann::json& j, Value& out) {
  // out is assigned only after every check of its kind has passed, so a mismatch leaves it as it
  // was.
  switch (kind) {
    case ArgKind::Bool:
      if (!j.is_boolean()) return false;
      out = j.get<bool>();
      return true;
    case ArgKind::Int: {
      if (!j.is_number_integer()) return false;
      int64_t i = j.get<int64_t>();
      // Unsigned values need their own test: 18446744073709551615 would turn into -1 as an int64_t
      // and pass the range check below.
      if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT32_MAX)) return false;
      if (i < INT32_MIN || i > INT32_MAX) return false;
      out = static_cast<int>(i);
      return true;
    }
    case ArgKind::Float: {
      if (!j.is_number()) return false;
      double d = j.get<double>();
      // The bound lies just under the largest float, so the cast below cannot overflow.
      if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return false;
      out = static_cast<float>(d);
      return true;
    }
    case ArgKind::String:
      if (!j.is_string()) return false;
      out = j.get<std::string>();
      return true;
    // A method without a parameter rejects any fixed argument, even null.
    default: return false;
  }
}

// Replaces the contents of out. A null list is simply empty, and a faulty entry is reported under
// its own index and left out while the rest are still read, so out can be shorter than j.
void ReadCalls(std::vector<UiCall>& out, const nlohmann::json& j, ReadContext& ctx, const std::string& p) {
  out.clear();
  if (j.is_null()) return;
  if (!j.is_array()) return ctx.Error(p, "expected a list of calls {\"target\": id, \"method\": name}");
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string ip = p + "/" + std::to_string(i);
    const nlohmann::json& e = j[i];
    if (!e.is_object()) {
      ctx.Error(ip, "expected a call {\"target\": id, \"method\": name}");
      continue;
    }
    // An unknown key drops the call only at the end, so the remaining checks can still report
    // their own errors in the same pass.
    bool bad = false;
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "component" && it.key() != "argument") {
        ctx.Error(ip + "/" + it.key(), "unknown key \"" + it.key() + "\" of a call");
        bad = true;
      }
    auto target = e.find("target");
    auto method = e.find("method");
    if (target == e.end() || !target->is_number_integer()) {
      ctx.Error(ip + "/target", "expected the local id of the called component");
      continue;
    }
    if (method == e.end() || !method->is_string() || method->get<std::string>().empty()) {
      ctx.Error(ip + "/method", "expected a method name");
      continue;
    }
    const std::string name = method->get<std::string>();
    ReadContext::Target t = ctx.Resolve(target->get<int64_t>());
    if (!t.object) {
      ctx.Error(ip + "/target", "dangling reference " + target->dump());
      continue;
    }
    // The id may name a component or a whole object; comp is null in the second case and is then
    // searched for below.
    Component* comp = t.component;
    auto typeKey = e.find("component");
    if (typeKey != e.end()) {
      if (!typeKey->is_string()) {
        ctx.Error(ip + "/component", "expected a component type name");
        continue;
      }
      // An explicit type name overrides a component found through the id. The first component of
      // that type on the same object is taken.
      comp = nullptr;
      for (auto& c : t.object->components())
        if (c->typeName() == typeKey->get<std::string>()) {
          comp = c.get();
          break;
        }
      if (!comp) {
        ctx.Error(ip + "/component", "object \"" + t.object->name() + "\" has no component " + typeKey->dump());
        continue;
      }
    } else if (!comp) {
      // With only an object to go by, the first component whose type has the method is chosen, so
      // component order decides when several have it.
      for (auto& c : t.object->components())
        if (c->type() && c->type()->FindMethod(name)) {
          comp = c.get();
          break;
        }
      if (!comp) {
        ctx.Error(ip + "/method", "no component of object \"" + t.object->name() + "\" has a method \"" + name + "\"");
        continue;
      }
    }
    // The first two ways of finding comp never looked at the method, so it is checked here for all
    // three.
    const MethodInfo* m = comp->type() ? comp->type()->FindMethod(name) : nullptr;
    if (!m) {
      ctx.Error(ip + "/method", "unknown method \"" + name + "\" of " + comp->typeName());
      continue;
    }
    UiCall call;
    call.target = comp;
    call.method = name;
    if (auto a = e.find("argument"); a != e.end()) {
      // The kind comes from the method found above, which is why the argument is read last.
      if (!ReadArg(m->arg, *a, call.arg)) {
        ctx.Error(ip + "/argument", comp->typeName() + "." + name + " takes " + ArgKindName(m->arg));
        continue;
      }
      call.hasArg = true;
    }
    if (!bad) out.push_back(std::move(call));
  }
}

nlohmann::json WriteCalls(const std::vector<UiCall>& calls, WriteContext& ctx) {
  nlohmann::json a = nlohmann::json::array();
  for (const UiCall& c : calls) {
    nlohmann::json e;
    Component* comp = c.target.get();
    // A call whose component is gone keeps its place in the list, with a null target.
    e["target"] = comp ? ctx.WriteRef(&comp->object(), comp) : nlohmann::json(nullptr);
    e["method"] = c.method;
    if (c.hasArg) {
      if (auto* b = std::get_if<bool>(&c.arg)) e["argument"] = *b;
      else if (auto* i = std::get_if<int>(&c.arg)) e["argument"] = *i;
      else if (auto* f = std::get_if<float>(&c.arg)) e["argument"] = detail::FloatJson(*f);
      else if (auto* s = std::get_if<std::string>(&c.arg)) e["argument"] = *s;
    }
    a.push_back(std::move(e));
  }
  return a;
}

}  // namespace ui_detail
}  // namespace eng
