#include "engine/core/event_list.h"

#include "engine/core/log.h"

namespace eng {

void EventList::AddCall(Component* target, std::string method) {
  calls_.push_back({target, std::move(method), false, {}});
}

void EventList::AddCall(Component* target, std::string method, Value argument) {
  calls_.push_back({target, std::move(method), true, std::move(argument)});
}

int EventList::AddListener(Listener l) {
  listeners_.emplace_back(nextId_, std::move(l));
  return nextId_++;
}

void EventList::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void EventList::Invoke(const Value& argument) const {
  // Copies: a call may change this list.
  std::vector<Call> calls = calls_;
  for (const Call& c : calls) {
    Component* t = c.target.get();
    if (!t) continue;
    const MethodInfo* m = t->type() ? t->type()->FindMethod(c.method) : nullptr;
    if (!m) {
      Log::Error("Event call: " + t->typeName() + " has no method \"" + c.method + "\"");
      continue;
    }
    m->call(t, c.hasArgument ? c.argument : argument);
  }
  auto listeners = listeners_;
  for (auto& [id, l] : listeners) l(argument);
}

static bool JsonToValue(const nlohmann::json& j, Value& out) {
  if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer() && j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX)
    out = static_cast<int>(j.get<int64_t>());
  else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
           std::fabs(j.get<double>()) <= std::numeric_limits<float>::max())
    out = static_cast<float>(j.get<double>());
  else if (j.is_string()) out = j.get<std::string>();
  else return false;
  return true;
}

static nlohmann::json ValueToJson(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return detail::FloatJson(*f);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

void FieldTraits<EventList>::Read(EventList& v, const nlohmann::json& j, ReadContext& ctx,
                                  const std::string& p) {
  if (!j.is_array()) return ctx.Error(p, "expected a list of event calls");
  v.calls().clear();
  for (size_t i = 0; i < j.size(); ++i) {
    std::string ip = p + "/" + std::to_string(i);
    const nlohmann::json& e = j[i];
    if (!e.is_object()) {
      ctx.Error(ip, "expected {\"target\": id, \"method\": name}");
      continue;
    }
    Ref<Component> target;
    if (auto t = e.find("target"); t != e.end()) FieldTraits<Ref<Component>>::Read(target, *t, ctx, ip + "/target");
    else ctx.Error(ip, "event call without \"target\"");
    auto m = e.find("method");
    if (m == e.end() || !m->is_string()) {
      ctx.Error(ip, "event call without \"method\"");
      continue;
    }
    Component* tc = target.get();
    if (tc && (!tc->type() || !tc->type()->FindMethod(m->get<std::string>()))) {
      ctx.Error(ip + "/method", tc->typeName() + " has no method \"" + m->get<std::string>() + "\"");
      continue;
    }
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "method" && it.key() != "argument")
        ctx.Error(ip + "/" + it.key(), "unknown event call key \"" + it.key() + "\"");
    if (auto a = e.find("argument"); a != e.end()) {
      Value arg;
      if (!JsonToValue(*a, arg)) ctx.Error(ip + "/argument", "an argument is a bool, number or string");
      v.AddCall(tc, m->get<std::string>(), std::move(arg));
    } else {
      v.AddCall(tc, m->get<std::string>());
    }
  }
}

nlohmann::json FieldTraits<EventList>::Write(const EventList& v, WriteContext& c) {
  nlohmann::json a = nlohmann::json::array();
  for (auto& call : v.calls()) {
    nlohmann::json e = {{"target", FieldTraits<Ref<Component>>::Write(call.target, c)}, {"method", call.method}};
    if (call.hasArgument) e["argument"] = ValueToJson(call.argument);
    a.push_back(std::move(e));
  }
  return a;
}

}  // namespace eng
