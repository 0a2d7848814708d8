/*
 * Holds the program's single table of registered types and the lookups on it, by name or by C++
 * type. A table entry is filled while its type registers: stored fields get four shared functions
 * plus a small record of where the field sits, and properties get the calls handed in. Later a
 * read, write, get or set goes from the entry through that record to the operations of the field's
 * C++ type. Registration must come before lookups, since a lookup of an unknown type or name gives
 * null.
 */
#include "engine/core/registry.h"

#include <algorithm>

#include "engine/core/type_name.h"

namespace eng {

const TypeInfo* LookupTypeInfo(const std::type_info& t) { return Registry::Get().Of(t); }

// A linear scan in listing order, so with two fields of one name the earlier wins. The result
// points into the vector and holds only while the list is unchanged.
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
namespace bind_detail {

// Where a stored field sits: its type's operations and its offset in the instance.
struct StoredPlace {
  const FieldOps* ops;
  std::ptrdiff_t offset;
};

// Byte arithmetic from the start of the instance: with offset 16 the field is at self + 16. `self`
// must therefore point to the registered class itself, as the type is lost here.
static void* At(const CallData& d, void* self) {
  return static_cast<char*>(self) + d.As<StoredPlace>().offset;
}
static const void* At(const CallData& d, const void* self) {
  return static_cast<const char*>(self) + d.As<StoredPlace>().offset;
}
static void ReadStored(const CallData& d, void* self, const nlohmann::json& j, ReadContext& ctx,
                       const JsonPath& p) {
  d.As<StoredPlace>().ops->read(At(d, self), j, ctx, p);
}
static nlohmann::json WriteStored(const CallData& d, const void* self, WriteContext& ctx) {
  return d.As<StoredPlace>().ops->write(At(d, self), ctx);
}
static Value GetStored(const CallData& d, const void* self) { return d.As<StoredPlace>().ops->get(At(d, self)); }
static bool SetStored(const CallData& d, void* self, const Value& v) {
  return d.As<StoredPlace>().ops->set(At(d, self), v);
}

// The returned reference is into `type.fields`, so finish filling it before another field is
// added, which may move the vector's storage.
static FieldInfo& AddField(TypeInfo& type, std::string_view name, const FieldOps& ops) {
  FieldInfo& f = type.fields.emplace_back();
  f.name = name;
  f.typeName = ops.name();
  f.kind = ops.kind;
  f.refType = *ops.refType;
  return f;
}

void AddStoredField(TypeInfo& type, std::string_view name, const FieldOps& ops, std::ptrdiff_t offset,
                    bool serialized) {
  FieldInfo& f = AddField(type, name, ops);
  f.serialized = serialized;
  // Only the address of `ops` is kept, so it must outlive the table. The pointer and the offset
  // take up the two words CallData allows; another member would not fit.
  const CallData at = CallData::Of(StoredPlace{&ops, offset});
  f.read = {&ReadStored, at};
  f.write = {&WriteStored, at};
  f.get = {&GetStored, at};
  f.set = {&SetStored, at};
}

// `read` is left empty and so tests false; check it before calling.
void AddProperty(TypeInfo& type, std::string_view name, const FieldOps& ops,
                 TableCall<nlohmann::json(const void*, WriteContext&)> write, TableCall<Value(const void*)> get,
                 TableCall<bool(void*, const Value&)> set, bool readOnly) {
  FieldInfo& f = AddField(type, name, ops);
  f.serialized = false;
  f.property = true;
  f.readOnly = readOnly;
  f.write = write;
  f.get = get;
  f.set = set;
}

bool RefuseSet(const CallData&, void*, const Value&) { return false; }

}  // namespace bind_detail

// Compares addresses, not names, which works because a C++ type has one TypeInfo. A type counts as
// being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// The registered name of a C++ type, else its own name without namespaces.
static std::string TypeNameOf(std::type_index t) {
  if (const TypeInfo* info = Registry::Get().Of(t)) return info->name;
  return UnqualifiedName(t);
}

std::string ArgDescription(const MethodInfo& m) {
  // The cast picks the ArgInfo overload; without it this call would recurse forever.
  if (m.args.empty()) return ArgDescription(static_cast<const ArgInfo&>(m));
  std::string out;
  // Three arguments int, float, string: i = 0 adds no separator, i = 1 adds ", " and i = 2, the
  // last, adds " and ", giving "an int, a float and a string".
  for (size_t i = 0; i < m.args.size(); ++i)
    out += (i == 0 ? "" : i + 1 == m.args.size() ? " and " : ", ") + ArgDescription(m.args[i]);
  return out;
}

std::string ArgDescription(const ArgInfo& m) {
  switch (m.arg) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::String:
      return "a string";
    case ArgKind::Enum:
      return "one of " + m.argNames;
    case ArgKind::Vector2:
      return "a vector2 [x, y]";
    case ArgKind::Vector3:
      return "a vector3 [x, y, z]";
    case ArgKind::Vector4:
      return "a vector4 [x, y, z, w]";
    case ArgKind::Rotation:
      return "a rotation [x, y, z] in degrees";
    case ArgKind::Color:
      return "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\"";
    case ArgKind::LayerMask:
      return "a layer mask";
    case ArgKind::Object:
      return "an object";
    case ArgKind::Component:
      return "a component " + TypeNameOf(m.argType);
    case ArgKind::Record:
      return "the record " + TypeNameOf(m.argType) + " the list is raised with";
  }
  return "?";
}

Registry& Registry::Get() {
  static Registry r;
  return r;
}

// A type already present keeps its table and its first name; the new `name` is then ignored.
TypeInfo& Registry::Emplace(std::string name, std::type_index t) {
  auto it = byType_.find(t);
  if (it != byType_.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->cppType = t;
  // Taken before the move below empties `info`. The TypeInfo itself stays put on the heap, so the
  // reference and the pointer in `byType_` remain good.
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
  return Of(std::type_index(t));
}

const TypeInfo* Registry::Of(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

bool Registry::RunCommand(Component& c, std::string_view command) const {
  const TypeInfo* t = c.type();
  // Searches the list of the instance's own type without walking `base`. A component with no type
  // gives false, like an unknown command.
  const CommandInfo* cmd = t ? t->FindCommand(command) : nullptr;
  if (!cmd) return false;
  cmd->run(&c);
  return true;
}

}  // namespace eng
