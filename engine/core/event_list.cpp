/*
 * Runs the calls and listeners wired to an event list, and reads and writes those calls as JSON.
 * ReadBoundCalls checks each entry against the target component's registered methods and turns it
 * into a BoundCall; firing the list then runs the calls in order, followed by the code listeners.
 * Each run takes an entry on one call chain shared by all lists, so wiring that leads back to
 * itself is cut off and reported instead of recursing without end. Checks that need actual values,
 * such as the type of a component taken from a record, wait until the call runs.
 */
#include "engine/core/event_list.h"

#include <algorithm>
#include <array>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

namespace {

// The chain of entries now running (main thread only), kept with room for its deepest form.
struct Chain {
  // Refs rather than raw pointers, because a method may free a component that is still on the
  // chain; its entry then reads as null and matches no component.
  std::array<Ref<Component>, CallChain::kMaxDepth> entries;
  int depth = 0;
  bool stopped = false;              // a loop was found: refuse entries until it has unwound
  std::vector<Ref<Component>> told;  // components whose loop has been reported
};

// The single chain that all lists share, made on first use. A loop that passes through several
// lists is only visible because they count on the same chain.
Chain& TheChain() {
  static Chain chain;
  return chain;
}

// Takes null because an entry's component may have been freed further down the same firing.
std::string Named(const Component* c) {
  return c ? "\"" + c->object().path() + "\" (" + c->typeName() + ")" : "a freed component";
}

// Logs the path of a refused entry, once per component for as long as that component lives. It
// must run before the chain unwinds, since the message is made from the entries still held.
void ReportLoop(Chain& chain, Component& c) {
  Ref<Component> ref(&c);
  // Records of freed components are dropped first, so the list holds no more than the living
  // components that were reported.
  std::erase_if(chain.told, [](const Ref<Component>& r) { return !r; });
  if (std::find(chain.told.begin(), chain.told.end(), ref) != chain.told.end()) return;
  chain.told.push_back(ref);
  // Walks back from the top to the latest entry of this component, so only one round of the loop
  // is shown. With A, B, C, B, C held and B entering, the walk stops at index 3 and the text is B
  // -> C -> B.
  int from = chain.depth - 1;
  while (from > 0 && chain.entries[static_cast<size_t>(from)].get() != &c) --from;
  // The component is not on the chain when a newcomer hits the depth limit, so there is no loop to
  // cut out and the last eight entries are shown instead. At depth 20 that is indexes 12 to 19.
  if (chain.entries[static_cast<size_t>(from)].get() != &c) from = std::max(0, chain.depth - 8);
  std::string loop;
  for (int i = from; i < chain.depth; ++i) loop += Named(chain.entries[static_cast<size_t>(i)].get()) + " -> ";
  loop += Named(&c);
  if (chain.depth >= CallChain::kMaxDepth)
    Log::Error("Wiring: more than " + std::to_string(CallChain::kMaxDepth) + " calls nested in one firing (" + loop +
               "); the firing is stopped");
  else
    Log::Error("Wiring loop: " + loop + ": " + Named(&c) + " was entered " +
               std::to_string(CallChain::kMaxReentries) + " times in one firing, so the firing is stopped");
}

}  // namespace

// Leaves one of three results: refused, entered without a place of its own, or entered and holding
// a place that the destructor gives back. Callers must test the entry before calling the method.
CallChain::Entry::Entry(Component& c) {
  Chain& chain = TheChain();
  if (chain.stopped) return;
  entered_ = true;
  // A component that calls itself directly is let in under the place it already has. held_ stays
  // false, so the inner entry's destructor does not pop the outer one's place.
  if (chain.depth > 0 && chain.entries[static_cast<size_t>(chain.depth - 1)].get() == &c) return;
  int times = 0;
  // Counts places anywhere on the chain, not just neighbouring ones: A, B, A, B gives 2 for A.
  // With a limit of 3, the fourth place for A would be refused.
  for (int i = 0; i < chain.depth; ++i) times += chain.entries[static_cast<size_t>(i)].get() == &c;
  if (times >= kMaxReentries || chain.depth >= kMaxDepth) {
    ReportLoop(chain, c);
    // From here on new entries are refused at once, including those of other components, so the
    // methods already running return without starting more calls.
    chain.stopped = true;
    entered_ = false;
    return;
  }
  // The depth test above keeps this index inside the fixed array.
  chain.entries[static_cast<size_t>(chain.depth++)] = &c;
  held_ = true;
}

// Entries must end in the reverse of the order they began, as scoped locals do, because this pops
// the top place without checking whose it is.
CallChain::Entry::~Entry() {
  if (!held_) return;
  Chain& chain = TheChain();
  chain.entries[static_cast<size_t>(--chain.depth)].reset();
  // The stop is lifted only when the outermost entry ends. The calls of an outermost list each
  // start from an empty chain, so a loop in the first does not block the second.
  if (chain.depth == 0) chain.stopped = false;
}

int CallChain::depth() { return TheChain().depth; }

// Returns true only when the method was called. The argument is chosen in this order: the named
// field of the raised record, the list for a method of several arguments, the fixed argument, the
// raised value if the method accepts it, and otherwise an empty value.
bool BoundCall::Run(const Value& raised) const {
  Component* t = target.get();
  if (!t) return false;
  // Must stay a named local that lives until the method returns; a temporary would give up its
  // place before the nested calls could be counted.
  CallChain::Entry entry(*t);
  // No log here, as the entry that stopped the firing has already reported it.
  if (!entry) return false;
  const MethodInfo* m = t->type() ? t->type()->FindMethod(method) : nullptr;
  if (!m) {
    Log::Error("Event call: " + t->typeName() + " has no method \"" + method + "\"");
    return false;
  }
  if (!recordField.empty()) {
    const auto* r = std::get_if<RecordRef>(&raised);
    // A raised value that is no record, a null record, an unknown type and a missing field all end
    // as a null field, so one message covers them.
    const TypeInfo* type = r && r->ptr ? Registry::Get().Of(r->type) : nullptr;
    const FieldInfo* f = type ? type->FindField(recordField) : nullptr;
    if (!f) {
      Log::Error("Event call " + t->typeName() + "." + method +
                 ": the list was not raised with a record that has a field \"" + recordField + "\"");
      return false;
    }
    const Value v = f->get(r->ptr);
    // Reading the file compared only the kinds of field and argument. A component of the wrong
    // type shows up first here, and the call is skipped instead of receiving it.
    if (!m->accepts(v)) {
      Log::Error("Event call " + t->typeName() + "." + method + " takes " + ArgDescription(*m) + ", not the " +
                 ValueKindName(v) + " in the field \"" + recordField + "\"; the call is skipped");
      return false;
    }
    m->call(t, v);
  } else if (!m->args.empty())
    m->callArgs(t, arguments);
  else if (hasArgument)
    m->call(t, argument);
  else if (m->accepts(raised))
    m->call(t, raised);
  else
    m->call(t, Value{});
  return true;
}

// Works on a copy because a called method may change the list it was fired from. A call added
// meanwhile waits for the next firing, one removed meanwhile still runs in this one, and a target
// freed meanwhile is skipped by Run.
void RunBoundCalls(const std::vector<BoundCall>& calls, const Value& raised) {
  if (calls.empty()) return;
  std::vector<BoundCall> copy = calls;
  for (const BoundCall& c : copy) c.Run(raised);
}

// With hasArgument false, the method gets the raised value if it accepts it, and an empty one if
// not.
void EventList::AddCall(Component* target, std::string method) {
  calls_.push_back({target, std::move(method), false, {}, {}, {}});
}

// The given argument replaces the raised value on each firing, even when it is itself empty,
// because Run goes by the flag and not by the content.
void EventList::AddCall(Component* target, std::string method, Value argument) {
  calls_.push_back({target, std::move(method), true, std::move(argument), {}, {}});
}

uint64_t EventList::AddListener(Listener l) { return listeners_.Add(std::move(l)); }

void EventList::RemoveListener(uint64_t id) { listeners_.Remove(id); }

void EventList::Invoke(const Value& argument) const {
  RunBoundCalls(calls_, argument);
  listeners_.Raise(argument);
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
  // Readers report trouble only through Error, so callers look at this count after reading to
  // decide whether to keep the call.
  int errors = 0;

  static std::string Takes(const Component& comp, const std::string& method, const MethodInfo& m) {
    return comp.typeName() + "." + method + " takes " + ArgDescription(m);
  }

 private:
  // These are references to the caller's own data, so a context must not outlive the entry being
  // read.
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
  // A null target is a deliberately empty slot and no error. The flag lets the caller tell it from
  // the failures, which also return null.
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
      // The type name must match exactly; a component of a derived type is refused here.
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
  // Returned without looking for the method, which the caller does for each component it gets.
  if (t.component) return t.component;
  // With only an object given, the first component that has the method wins. If the second and
  // third both have it, the second is called; "component" is needed to reach the third.
  for (auto& c : t.object->components())
    if (c->type() && c->type()->FindMethod(name)) return c.get();
  ctx.Error(ip.Verbatim("method"),
            "no component of object \"" + t.object->name() + "\" has a method \"" + name + "\"");
  return nullptr;
}

// Whether the values of a record's field can be handed to an argument: the same kind (the same
// enumeration), or an int to a float, a vector3 to a rotation (Euler angles), a vector4 to a
// colour. A component field fits a method taking components of any type: which types derive from
// which is known only of the values, so a component of another type is refused when the call runs.
bool FieldFits(const FieldInfo& f, const ArgInfo& a) {
  if (f.kind == ArgKind::None) return false;
  if (f.kind != a.arg)
    return (f.kind == ArgKind::Int && a.arg == ArgKind::Float) ||
           (f.kind == ArgKind::Vector3 && a.arg == ArgKind::Rotation) ||
           (f.kind == ArgKind::Vector4 && a.arg == ArgKind::Color);
  // All enumerations share one kind, so only the type tells two of them apart.
  if (a.arg == ArgKind::Enum) return f.refType == a.argType;
  return true;
}

// "a float", "a component Rigidbody", "a list<vector3>": a field's kind, for messages.
std::string FieldKindText(const FieldInfo& f) {
  if (f.kind == ArgKind::None) return "a " + f.typeName;
  if (f.kind == ArgKind::Enum) return "an enumeration";
  // Dressed up as an argument so that fields and arguments are worded alike in messages.
  ArgInfo a;
  a.arg = f.kind;
  a.argType = f.refType;
  return ArgDescription(a);
}

// The error of a "recordField" that the call cannot take, or empty when it fits.
std::string RecordFieldProblem(const std::string& field, const RaisedWith& raised, const MethodInfo& m) {
  if (!raised.record) return "this list is raised without a record, so there is no field \"" + field + "\" to hand over";
  const FieldInfo* f = raised.type ? raised.type->FindField(field) : nullptr;
  if (!f) return raised.name + " has no field \"" + field + "\"";
  if (!FieldFits(*f, m)) return "the field \"" + field + "\" of " + raised.name + " is " + FieldKindText(*f);
  return {};
}

// Needs one overload for each type a Value can hold. A raised record has no form in a file and is
// written as null.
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

// The "arguments" of a call: one for each argument of a method of several, of its kind.
bool ReadArguments(const nlohmann::json& e, const Component& comp, const std::string& name, const MethodInfo& m,
                   ReadContext& ctx, const JsonPath& ip, BoundCall& call) {
  const std::string takes = ArgumentContext::Takes(comp, name, m);
  // Reached when "arguments" is given to a method of one argument or none; the hint about
  // "argument" is added only where there is one to give.
  if (m.args.empty()) {
    ctx.Error(ip.Verbatim("arguments"), takes + (m.arg == ArgKind::None ? "" : "; give it as \"argument\""));
    return false;
  }
  const std::string count = std::to_string(m.args.size());
  if (e.contains("argument") || e.contains("recordField")) {
    ctx.Error(ip.Verbatim(e.contains("argument") ? "argument" : "recordField"),
              takes + "; give all " + count + " as \"arguments\": [...]");
    return false;
  }
  auto list = e.find("arguments");
  if (list == e.end()) {
    ctx.Error(ip, takes + "; give all " + count + " as \"arguments\": [...]");
    return false;
  }
  const JsonPath lp = ip.Verbatim("arguments");
  if (!list->is_array() || list->size() != m.args.size()) {
    ctx.Error(lp, takes + ": expected a list of " + count + " arguments");
    return false;
  }
  ArgumentContext actx(ctx, comp, name, m);
  // Makes all slots first, so each value lands at the index of its argument. The loop goes on
  // after an error, so one pass reports every bad argument.
  call.arguments.assign(m.args.size(), Value{});
  for (size_t k = 0; k < m.args.size(); ++k) {
    if (!m.args[k].readArg) {
      actx.Error(lp.Index(k), "argument " + std::to_string(k + 1) + " cannot be given in a file");
      continue;
    }
    m.args[k].readArg((*list)[k], actx, lp.Index(k), call.arguments[k]);
  }
  if (actx.errors) return false;
  // Run and WriteBoundCalls look at the list before this flag, so the unused single argument stays
  // out of both.
  call.hasArgument = true;
  return true;
}

}  // namespace

// Replaces the old content of the list, and null reads as an empty list. A faulty entry is
// reported and left out while the rest are still read, so one mistake does not cost the others.
void ReadBoundCalls(std::vector<BoundCall>& out, const nlohmann::json& j, ReadContext& ctx,
                    const JsonPath& p, const RaisedWith& raised) {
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
    // An unknown key only marks the entry as bad, and reading goes on so that its other mistakes
    // are reported in the same pass. The entry is dropped at the end.
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "component" && it.key() != "argument" &&
          it.key() != "arguments" && it.key() != "recordField") {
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
      if (nullTarget && !bad) out.push_back({nullptr, name, false, {}, {}, {}});
      continue;
    }
    // Looked up again because a target named by component id or by "component" has not been
    // checked for the method yet.
    const MethodInfo* m = comp->type() ? comp->type()->FindMethod(name) : nullptr;
    if (!m) {
      ctx.Error(ip.Verbatim("method"), comp->typeName() + " has no method \"" + name + "\"");
      continue;
    }
    BoundCall call{comp, name, false, {}, {}, {}};
    // Sends an entry with "arguments" there even when the method does not take several, so that
    // the misuse is reported instead of ignored.
    if (!m->args.empty() || e.contains("arguments")) {
      if (!ReadArguments(e, *comp, name, *m, ctx, ip, call)) continue;
      if (!bad) out.push_back(std::move(call));
      continue;
    }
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
      // Checked on reading, so a misspelt field or a wrong kind is reported when the file is read
      // and not at the first firing.
      const std::string problem = RecordFieldProblem(rf->get_ref<const std::string&>(), raised, *m);
      if (!problem.empty()) {
        ctx.Error(ip.Verbatim("recordField"), ArgumentContext::Takes(*comp, name, *m) + "; " + problem);
        continue;
      }
      call.recordField = rf->get_ref<const std::string&>();
    }
    if (auto a = e.find("argument"); a != e.end()) {
      // A given argument that cannot be read drops the call; keeping it would pass on the raised
      // value in place of the one written.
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

// Writes the form that ReadBoundCalls takes. No "component" key is written, since the target was
// settled as one component on reading.
nlohmann::json WriteBoundCalls(const std::vector<BoundCall>& calls, WriteContext& ctx) {
  nlohmann::json a = nlohmann::json::array();
  for (const BoundCall& c : calls) {
    nlohmann::json e = {{"target", FieldTraits<Ref<Component>>::Write(c.target, ctx)}, {"method", c.method}};
    // Comes before the single argument because a call with a list has hasArgument set too, and the
    // reader refuses an entry that gives both.
    if (!c.arguments.empty()) {
      nlohmann::json list = nlohmann::json::array();
      for (const Value& v : c.arguments) list.push_back(ArgumentJson(v, ctx));
      e["arguments"] = std::move(list);
    } else if (c.hasArgument) {
      e["argument"] = ArgumentJson(c.argument, ctx);
    }
    if (!c.recordField.empty()) e["recordField"] = c.recordField;
    a.push_back(std::move(e));
  }
  return a;
}

}  // namespace eng
