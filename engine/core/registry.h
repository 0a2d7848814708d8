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
class JsonPath;
class ReadContext;
class WriteContext;
template <class T>
class TypeBuilder;

enum class TypeKind { Component, Record, Struct };

// The kind of the one argument a bindable method takes.
enum class ArgKind {
  None,
  Bool,
  Int,
  Float,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Rotation,
  Color,
  LayerMask,
  Object,     // a scene object (an id in a file)
  Component,  // a component of argType (an id in a file)
  Record,     // the record the list is raised with, of argType; never given in a file
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool serialized = true;  // false: run-time state, shown by the inspector, never loaded
  // A property (Getter or Property) rather than a stored field; properties are never loaded.
  bool property = false;
  bool readOnly = false;  // a Getter: set always refuses
  // Reads the field from JSON; reports problems to the context (which knows file positions).
  std::function<void(void* self, const nlohmann::json& j, ReadContext& ctx, const JsonPath& ptr)>
      read;
  std::function<nlohmann::json(const void* self, WriteContext& ctx)> write;
  // Untyped access by name; get gives monostate and set false for kinds Value cannot carry.
  std::function<Value(const void* self)> get;
  std::function<bool(void* self, const Value& v)> set;
  // The argument kind of the field's values (None for lists, assets and other kinds no method
  // takes), so that a wired call handed the field can be checked against the method it calls.
  ArgKind kind = ArgKind::None;
  std::type_index refType = typeid(void);  // Object, Component and Enum kinds: the C++ type held
};


// The kind of one argument of a bindable method (or of a field, when it is one a method could take).
struct ArgInfo {
  ArgKind arg = ArgKind::None;
  std::type_index argType = typeid(void);  // Component, Record and Enum: the C++ type taken
  std::string argNames;                    // Enum: its names, for --list
  // Reads an argument fixed in a file; problems go to the context. Null for None and Record.
  std::function<void(const nlohmann::json& j, ReadContext& ctx, const JsonPath& ptr, Value& out)> readArg;
  // Whether a value a list is raised with can be handed over as the argument.
  std::function<bool(const Value& v)> accepts;
};

// A method designers can bind to event lists, buttons and delayed calls by name. Its result, if
// any, is ignored. The ArgInfo part describes its one argument; a method of several arguments
// lists them in `args` instead (the ArgInfo part then says None).
struct MethodInfo : ArgInfo {
  std::string name;
  std::vector<ArgInfo> args;
  // Calls the method; an argument that does not fit gives the parameter's default (every
  // parameter's, for a method of several arguments).
  std::function<void(void* self, const Value& arg)> call;
  // Methods of several arguments: one value per entry of `args`, in order (missing or unfitting
  // ones give the parameter's default).
  std::function<void(void* self, const std::vector<Value>& args)> callArgs;
};

// "a vector3", "a component TriggerableBase", "no argument", "an int and a component
// TriggerableBase", ... for messages and --list.
std::string ArgDescription(const ArgInfo& a);
std::string ArgDescription(const MethodInfo& m);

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
  const TypeInfo* Of(std::type_index t) const;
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

namespace bind_detail {

template <class D>
constexpr bool kIsRef = false;
template <class U>
constexpr bool kIsRef<Ref<U>> = true;

// Parameter types given as a value of their own kind (a file can fix them).
template <class D>
constexpr bool kIsValue =
    std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, float> ||
    std::is_same_v<D, std::string> || std::is_same_v<D, glm::vec2> || std::is_same_v<D, glm::vec3> ||
    std::is_same_v<D, glm::vec4> || std::is_same_v<D, glm::quat> || std::is_same_v<D, Color> ||
    std::is_same_v<D, LayerMask> || std::is_enum_v<D> || kIsRef<D>;

template <class U>
constexpr bool kIsSceneThing = std::is_base_of_v<Object, U> || std::is_base_of_v<Component, U>;

// Scene objects and components taken by pointer or reference are held as references.
template <class P>
struct Stored {
  using type = std::remove_cvref_t<P>;
};
template <class U>
requires kIsSceneThing<std::remove_cv_t<U>>
struct Stored<U*> {
  using type = Ref<std::remove_cv_t<U>>;
};
template <class U>
requires kIsSceneThing<std::remove_cv_t<U>>
struct Stored<U&> {
  using type = Ref<std::remove_cv_t<U>>;
};
// A transform is its object's: given as the object.
template <class P>
constexpr bool kIsTransform =
    std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>, Transform>;
template <class P>
requires kIsTransform<P>
struct Stored<P> {
  using type = Ref<Object>;
};

template <class D>
constexpr ArgKind KindOf() {
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, glm::vec2>)
    return ArgKind::Vector2;
  else if constexpr (std::is_same_v<D, glm::vec3>)
    return ArgKind::Vector3;
  else if constexpr (std::is_same_v<D, glm::vec4>)
    return ArgKind::Vector4;
  else if constexpr (std::is_same_v<D, glm::quat>)
    return ArgKind::Rotation;
  else if constexpr (std::is_same_v<D, Color>)
    return ArgKind::Color;
  else if constexpr (std::is_same_v<D, LayerMask>)
    return ArgKind::LayerMask;
  else if constexpr (std::is_enum_v<D>)
    return ArgKind::Enum;
  else if constexpr (std::is_same_v<D, Ref<Object>>)
    return ArgKind::Object;
  else
    return ArgKind::Component;
}

template <class U>
struct RefTarget;
template <class U>
struct RefTarget<Ref<U>> {
  using type = U;
};

template <class P>
void Describe(ArgInfo& m) {
  using D = typename Stored<P>::type;
  if constexpr (kIsValue<D>) {
    m.arg = KindOf<D>();
    if constexpr (kIsRef<D>) m.argType = typeid(typename RefTarget<D>::type);
    if constexpr (std::is_enum_v<D>) m.argType = typeid(D);
    if constexpr (std::is_enum_v<D>)
      for (auto& [val, n] : EnumNames<D>::values)
        m.argNames += (m.argNames.empty() ? "" : ", ") + std::string(n);
    m.readArg = [](const nlohmann::json& j, ReadContext& ctx, const JsonPath& p, Value& out) {
      D d{};
      FieldTraits<D>::Read(d, j, ctx, p);
      out = FieldTraits<D>::ToValue(d);
    };
    m.accepts = [](const Value& v) {
      D d{};
      return FieldTraits<D>::FromValue(d, v);
    };
  } else {
    static_assert(std::is_class_v<D> && std::is_reference_v<P>,
                  "a bindable argument is a bool, int, float, string, vector, colour, enum, object or "
                  "component, or a record taken by reference");
    m.arg = ArgKind::Record;
    m.argType = typeid(D);
    m.accepts = [](const Value& v) {
      auto* r = std::get_if<RecordRef>(&v);
      constexpr bool writes = !std::is_const_v<std::remove_reference_t<P>>;
      return r && r->ptr && r->type == typeid(D) && !(writes && r->readOnly);
    };
  }
}

// The argument kind of a field of type M, when a method could take its values.
template <class M>
void DescribeField(FieldInfo& f) {
  if constexpr (kIsValue<M> && !kIsTransform<M>) {
    f.kind = KindOf<M>();
    if constexpr (kIsRef<M>) f.refType = typeid(typename RefTarget<M>::type);
    if constexpr (std::is_enum_v<M>) f.refType = typeid(M);
  }
}

// Calls f with the parameter made from v (the parameter's default when v does not fit).
template <class P, class F>
void WithArg(const Value& v, F&& f) {
  using D = typename Stored<P>::type;
  if constexpr (kIsValue<D>) {
    D d{};
    if (!FieldTraits<D>::FromValue(d, v)) d = D{};
    if constexpr (kIsTransform<P>) {
      Object* o = d.get();
      if constexpr (std::is_pointer_v<std::remove_cvref_t<P>>)
        f(o ? &o->transform() : nullptr);
      else if (o)
        f(o->transform());
    } else if constexpr (kIsRef<D> && std::is_pointer_v<std::remove_cvref_t<P>>) {
      f(d.get());
    } else if constexpr (kIsRef<D> && std::is_reference_v<P> && !kIsRef<std::remove_cvref_t<P>>) {
      if (auto* target = d.get()) f(*target);  // taken by reference: no call without one
    } else {
      f(d);
    }
  } else {
    constexpr bool writes = !std::is_const_v<std::remove_reference_t<P>>;
    auto* r = std::get_if<RecordRef>(&v);
    if (r && r->ptr && r->type == typeid(D) && !(writes && r->readOnly)) {
      f(*static_cast<D*>(r->ptr));
    } else {
      static_assert(std::is_default_constructible_v<D>, "a record argument must be default-constructible");
      D d{};
      f(d);
    }
  }
}

inline const Value& ArgAt(const std::vector<Value>& v, size_t i) {
  static const Value none;
  return i < v.size() ? v[i] : none;
}

// Calls f with the parameters P... made from v[i], v[i + 1], ...
template <class P, class... Rest, class F>
void WithArgs(const std::vector<Value>& v, size_t i, F&& f) {
  WithArg<P>(ArgAt(v, i), [&](auto&& a) {
    if constexpr (sizeof...(Rest) == 0)
      f(std::forward<decltype(a)>(a));
    else
      WithArgs<Rest...>(v, i + 1, [&](auto&&... rest) {
        f(std::forward<decltype(a)>(a), std::forward<decltype(rest)>(rest)...);
      });
  });
}

}  // namespace bind_detail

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
    bind_detail::DescribeField<R>(f);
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
    bind_detail::DescribeField<R>(f);
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A method of T (or of a base); the result is ignored. A file gives one argument as
  // "argument", several as "arguments" (engine/core/event_list.h).
  template <class C, class R, class... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
    return Bind<A...>(std::move(name),
                      [fn](T& self, auto&&... a) { (void)(self.*fn)(std::forward<decltype(a)>(a)...); });
  }
  template <class C, class R, class... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
    return Bind<A...>(std::move(name),
                      [fn](T& self, auto&&... a) { (void)(self.*fn)(std::forward<decltype(a)>(a)...); });
  }
  // A method of one argument whose parameter has a default in code: a wired call that gives no
  // argument (and a delayed call by name) gets `byDefault` rather than the kind's default.
  template <class C, class R, class A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A), Value byDefault) {
    Method(std::move(name), fn);
    MethodInfo& m = info_.methods.back();
    m.call = [call = std::move(m.call), byDefault = std::move(byDefault)](void* s, const Value& v) {
      call(s, std::holds_alternative<std::monostate>(v) ? byDefault : v);
    };
    return *this;
  }
  // A bindable form written as a function of (T&) or (T&, argument), for operations that take
  // several arguments in code: `t.Method("LoadLevel", [](Game& g, int i) { g.Load(0, i); });`
  template <class F>
  requires std::is_class_v<F> TypeBuilder& Method(std::string name, F fn) {
    return MethodFromCallable(std::move(name), std::move(fn), &F::operator());
  }
  TypeBuilder& Command(std::string name, void (T::*fn)()) {
    info_.commands.push_back({std::move(name), [fn](void* s) { (static_cast<T*>(s)->*fn)(); }});
    return *this;
  }

 private:
  template <class F, class L, class R, class Self, class... A>
  TypeBuilder& MethodFromCallable(std::string name, F fn, R (L::*)(Self, A...) const) {
    static_assert(std::is_same_v<std::remove_cvref_t<Self>, T>, "a bound form takes (T&, argument)");
    return Bind<A...>(std::move(name),
                      [fn](T& self, auto&&... a) { (void)fn(self, std::forward<decltype(a)>(a)...); });
  }
  template <class... A, class Invoke>
  TypeBuilder& Bind(std::string name, Invoke invoke) {
    MethodInfo m;
    m.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
      m.accepts = [](const Value&) { return true; };
      m.call = [invoke](void* s, const Value&) { invoke(*static_cast<T*>(s)); };
    } else if constexpr (sizeof...(A) >= 2) {
      (bind_detail::Describe<A>(m.args.emplace_back()), ...);
      m.accepts = [](const Value&) { return false; };  // never handed a raised value
      m.callArgs = [invoke](void* s, const std::vector<Value>& v) {
        bind_detail::WithArgs<A...>(
            v, 0, [&](auto&&... a) { invoke(*static_cast<T*>(s), std::forward<decltype(a)>(a)...); });
      };
      m.call = [callArgs = m.callArgs](void* s, const Value&) { callArgs(s, {}); };
    } else {
      bind_detail::Describe<A...>(m);
      m.call = [invoke](void* s, const Value& v) {
        bind_detail::WithArg<A...>(
            v, [&](auto&& a) { invoke(*static_cast<T*>(s), std::forward<decltype(a)>(a)); });
      };
    }
    info_.methods.push_back(std::move(m));
    return *this;
  }
  template <class M>
  static FieldInfo MakeField(std::string name, M T::*member, bool serialized) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<M>::Name();
    f.serialized = serialized;
    f.read = [member](void* self, const nlohmann::json& j, ReadContext& ctx, const JsonPath& ptr) {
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
    bind_detail::DescribeField<M>(f);
    return f;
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
