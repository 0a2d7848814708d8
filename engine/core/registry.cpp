#include "engine/core/registry.h"

#include <algorithm>

namespace eng {

const TypeInfo* LookupTypeInfo(const std::type_info& t) { return Registry::Get().Of(t); }

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}
const CommandInfo* TypeInfo::FindCommand(std::string_view n) const {
  for (auto& c : commands)
    if (c.name == n) return &c;
  return nullptr;
}
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

Registry& Registry::Get() {
  static Registry r;
  return r;
}

TypeInfo& Registry::Emplace(std::string name, std::type_index t) {
  auto it = byType_.find(t);
  if (it != byType_.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->cppType = t;
  TypeInfo& ref = *info;
  byName_[name] = std::move(info);
  byType_[t] = &ref;
  return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Of(const std::type_info& t) const {
  auto it = byType_.find(std::type_index(t));
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

bool Registry::RunCommand(Component& c, std::string_view command) const {
  const TypeInfo* t = c.type();
  const CommandInfo* cmd = t ? t->FindCommand(command) : nullptr;
  if (!cmd) return false;
  cmd->run(&c);
  return true;
}

}  // namespace eng
