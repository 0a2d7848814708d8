#pragma once
// The type registry: one table per registered type (component, record or plain struct) that
// maps its name to a factory and its fields and methods. The same table serves scene and
// record loading, validation, the --inspect dump, --list, and lookups of members by name.
//
// Types describe themselves in a static member, so private fields can be listed:
//
//   class Spinner : public Component {
//    public:
//     static void Reflect(TypeBuilder<Spinner>& t) {
//       t.Menu("Effects/Spinner");
//       t.Field("speed", &Spinner::speed);
//       t.State("angle", &Spinner::angle);        // run-time state, read-only
//       t.Method("Reverse", &Spinner::Reverse);
//     }
//    private:
//     float speed = 90, angle = 0;
//   };
//   Registry::Get().Register<Spinner>("Spinner");
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/value.h"

namespace eng {

class Component;
template <class T>
constexpr uint16_t ContactHooksOf();  // engine/core/component.h
class Record;
class ReadContext;
class WriteContext;
template <class T>
class TypeBuilder;

enum class TypeKind { Component, Record, Struct };

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool serialized = true;  // false: run-time state, shown by the inspector, never loaded
  // A property (Getter or Property) rather than a stored field; properties are never loaded.
  bool property = false;
  bool readOnly = false;  // a Getter: set always refuses
  // Reads the field from JSON; reports problems to the context (which knows file positions).
  std::function<void(void* self, const nlohmann::json& j, ReadContext& ctx, const std::string& ptr)>
      read;
  std::function<nlohmann::json(const void* self, WriteContext& ctx)> write;
  // Untyped access by name; get gives monostate and set false for kinds Value cannot carry.
  std::function<Value(const void* self)> get;
  std::function<bool(void* self, const Value& v)> set;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(void* self, const Value& arg)> call;
};

struct CommandInfo {
  std::string name;
  std::function<void(void* self)> run;
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Struct;
  std::type_index cppType = typeid(void);
  const TypeInfo* base = nullptr;
  std::string menuPath;           // add-component or create-menu entry
  std::string defaultAssetName;   // records: the name a new asset gets
  std::function<std::unique_ptr<Component>()> createComponent;
  uint16_t contactHooks = 0xffff;  // components: the ContactHook bits the class overrides
  std::function<std::shared_ptr<Record>()> createRecord;
  std::vector<FieldInfo> fields;  // base fields first
  std::vector<MethodInfo> methods;
  std::vector<CommandInfo> commands;

  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
  const CommandInfo* FindCommand(std::string_view n) const;
  bool IsA(const TypeInfo& other) const;
};

class Registry {
 public:
  static Registry& Get();

  template <class T>
  TypeInfo& Register(std::string name);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Of(const std::type_info& t) const;
  template <class T>
  const TypeInfo* Of() const {
    return Of(typeid(T));
  }
  std::vector<const TypeInfo*> All() const;  // sorted by name

  // Runs a named command (a designer tool, e.g. "Shatter") on an instance; false if unknown.
  bool RunCommand(Component& c, std::string_view command) const;

 private:
  TypeInfo& Emplace(std::string name, std::type_index t);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

}  // namespace eng

#include "engine/core/field_traits.h"

namespace eng {

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeInfo& info() { return info_; }

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    TypeBuilder<B> b(info_);
    B::Reflect(b);
    return *this;
  }
  TypeBuilder& Menu(std::string path) {
    info_.menuPath = std::move(path);
    return *this;
  }
  TypeBuilder& AssetName(std::string name) {
    info_.defaultAssetName = std::move(name);
    return *this;
  }

  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    info_.fields.push_back(MakeField<M>(std::move(name), member, true));
    return *this;
  }
  // Run-time state: written by the inspector, never read from files.
  template <class M>
  TypeBuilder& State(std::string name, M T::*member) {
    info_.fields.push_back(MakeField<M>(std::move(name), member, false));
    return *this;
  }
  // Read-only computed state (a getter).
  template <class F>
  TypeBuilder& Getter(std::string name, F getter) {
    using R = std::decay_t<decltype(getter(std::declval<const T&>()))>;
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<R>::Name();
    f.serialized = false;
    f.write = [getter](const void* self, WriteContext& ctx) {
      return FieldTraits<R>::Write(getter(*static_cast<const T*>(self)), ctx);
    };
    f.get = [getter](const void* self) {
      return FieldTraits<R>::ToValue(getter(*static_cast<const T*>(self)));
    };
    f.set = [](void*, const Value&) { return false; };
    f.property = true;
    f.readOnly = true;
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A read-write property: the getter reads it, the setter takes a value of the getter's type
  // (set refuses values that do not convert to it). Shown by the inspector, never loaded.
  template <class G, class S>
  TypeBuilder& Property(std::string name, G getter, S setter) {
    using R = std::decay_t<decltype(getter(std::declval<const T&>()))>;
    static_assert(std::is_default_constructible_v<R>, "a property's type must be default-constructible");
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<R>::Name();
    f.serialized = false;
    f.property = true;
    f.write = [getter](const void* self, WriteContext& ctx) {
      return FieldTraits<R>::Write(getter(*static_cast<const T*>(self)), ctx);
    };
    f.get = [getter](const void* self) {
      return FieldTraits<R>::ToValue(getter(*static_cast<const T*>(self)));
    };
    f.set = [setter](void* self, const Value& v) {
      R value{};
      if (!FieldTraits<R>::FromValue(value, v)) return false;
      setter(*static_cast<T*>(self), value);
      return true;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    return AddMethod(std::move(name), ArgKind::None,
                     [fn](void* s, const Value&) { (static_cast<T*>(s)->*fn)(); });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(bool)) {
    return AddMethod(std::move(name), ArgKind::Bool, [fn](void* s, const Value& v) {
      (static_cast<T*>(s)->*fn)(std::holds_alternative<bool>(v) ? std::get<bool>(v) : false);
    });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(int)) {
    return AddMethod(std::move(name), ArgKind::Int, [fn](void* s, const Value& v) {
      (static_cast<T*>(s)->*fn)(std::holds_alternative<int>(v) ? std::get<int>(v) : 0);
    });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(float)) {
    return AddMethod(std::move(name), ArgKind::Float, [fn](void* s, const Value& v) {
      float f = std::holds_alternative<float>(v)  ? std::get<float>(v)
                : std::holds_alternative<int>(v) ? static_cast<float>(std::get<int>(v))
                                                  : 0.f;
      (static_cast<T*>(s)->*fn)(f);
    });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(const std::string&)) {
    return AddMethod(std::move(name), ArgKind::String, [fn](void* s, const Value& v) {
      static const std::string empty;
      (static_cast<T*>(s)->*fn)(std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                        : empty);
    });
  }
  TypeBuilder& Command(std::string name, void (T::*fn)()) {
    info_.commands.push_back({std::move(name), [fn](void* s) { (static_cast<T*>(s)->*fn)(); }});
    return *this;
  }

 private:
  template <class M>
  static FieldInfo MakeField(std::string name, M T::*member, bool serialized) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<M>::Name();
    f.serialized = serialized;
    f.read = [member](void* self, const nlohmann::json& j, ReadContext& ctx, const std::string& ptr) {
      FieldTraits<M>::Read(static_cast<T*>(self)->*member, j, ctx, ptr);
    };
    f.write = [member](const void* self, WriteContext& ctx) {
      return FieldTraits<M>::Write(static_cast<const T*>(self)->*member, ctx);
    };
    f.get = [member](const void* self) {
      return FieldTraits<M>::ToValue(static_cast<const T*>(self)->*member);
    };
    f.set = [member](void* self, const Value& v) {
      return FieldTraits<M>::FromValue(static_cast<T*>(self)->*member, v);
    };
    return f;
  }
  TypeBuilder& AddMethod(std::string name, ArgKind k, std::function<void(void*, const Value&)> fn) {
    info_.methods.push_back({std::move(name), k, std::move(fn)});
    return *this;
  }
  TypeInfo& info_;
};

class Record;

template <class T>
TypeInfo& Registry::Register(std::string name) {
  TypeInfo& info = Emplace(std::move(name), typeid(T));
  info.fields.clear();
  info.methods.clear();
  info.commands.clear();
  if constexpr (std::is_base_of_v<Component, T>) {
    info.kind = TypeKind::Component;
    info.contactHooks = ContactHooksOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
  } else if constexpr (std::is_base_of_v<Record, T>) {
    info.kind = TypeKind::Record;
    if constexpr (!std::is_abstract_v<T>)
      info.createRecord = [] { return std::shared_ptr<Record>(std::make_shared<T>()); };
  } else {
    info.kind = TypeKind::Struct;
  }
  TypeBuilder<T> b(info);
  T::Reflect(b);
  return info;
}

template <class S>
const TypeInfo& StructReflect<S>::Type() {
  if (const TypeInfo* t = Registry::Get().Of<S>()) return *t;
  return Registry::Get().Register<S>(typeid(S).name());
}

}  // namespace eng
