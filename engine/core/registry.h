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
//
// Contract:
//   - Types are registered at start-up, on the main thread, before anything looks them up.
//     Registering a type again lists its members afresh. A TypeInfo stays at one address for the
//     program's life; its member lists do not change once its registration has returned.
//   - The tables are data, not code: every field of one C++ type shares that type's operations
//     (FieldTraits, engine/core/field_traits.h) and keeps only its name, flags and where it sits
//     in its instance, so a new field adds no code. Getters, properties, methods and commands keep
//     their own callable and share one call function per signature.
//   - Calls take the instance as a pointer to the registered class. A base listed with Base<B>()
//     is the class's first base, at the start of the instance (so is Component, for components).
//   - A field read reports problems to its ReadContext, which names the file and place, and
//     leaves the field as the traits' rules say; get gives monostate and set false for values the
//     field cannot take; a property is never read from a file, a getter refuses every set.
//   - A method's call never fails: an argument that does not fit gives the parameter's default.
// The binding templates behind TypeBuilder are in engine/core/registry_bind.h.
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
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

// The few bytes a table entry keeps for its call: a field's place, a method's pointer, a
// getter. Holds one trivially copyable value of at most two words.
class CallData {
 public:
  template <class F>
  static CallData Of(const F& f) {
    static_assert(sizeof(F) <= kSize && alignof(F) <= alignof(std::ptrdiff_t) && std::is_trivially_copyable_v<F>,
                  "a registered callable is a function, a member pointer or a lambda with at most two "
                  "words of captures");
    CallData d;
    ::new (static_cast<void*>(d.bytes_)) F(f);
    return d;
  }
  template <class F>
  const F& As() const {
    return *std::launder(reinterpret_cast<const F*>(bytes_));
  }

 private:
  static constexpr size_t kSize = 2 * sizeof(std::ptrdiff_t);
  alignas(std::ptrdiff_t) unsigned char bytes_[kSize] = {};
};

// A table entry's call: a function shared by every entry of one kind and the entry's CallData.
// Empty (false) where the entry has no such call: a property has no read.
template <class Sig>
class TableCall;
template <class R, class... A>
class TableCall<R(A...)> {
 public:
  using Fn = R (*)(const CallData&, A...);
  TableCall() = default;
  TableCall(Fn fn, CallData data = {}) : fn_(fn), data_(data) {}
  R operator()(A... a) const { return fn_(data_, std::forward<A>(a)...); }
  explicit operator bool() const { return fn_ != nullptr; }

 private:
  Fn fn_ = nullptr;
  CallData data_;
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool serialized = true;  // false: run-time state, shown by the inspector, never loaded
  // A property (Getter or Property) rather than a stored field; properties are never loaded.
  bool property = false;
  bool readOnly = false;  // a Getter: set always refuses
  // Reads the field from JSON; reports problems to the context (which knows file positions).
  TableCall<void(void* self, const nlohmann::json& j, ReadContext& ctx, const JsonPath& ptr)> read;
  TableCall<nlohmann::json(const void* self, WriteContext& ctx)> write;
  // Untyped access by name; get gives monostate and set false for kinds Value cannot carry.
  TableCall<Value(const void* self)> get;
  TableCall<bool(void* self, const Value& v)> set;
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
  void (*readArg)(const nlohmann::json& j, ReadContext& ctx, const JsonPath& ptr, Value& out) = nullptr;
  // Whether a value a list is raised with can be handed over as the argument.
  bool (*accepts)(const Value& v) = nullptr;
};

// A method's call by one value. A method whose one parameter has a default in code is called
// with that default where it is given no value (monostate).
class MethodCall {
 public:
  using Call = TableCall<void(void* self, const Value& arg)>;
  MethodCall() = default;
  MethodCall(Call call, Value byDefault = {}) : call_(call), byDefault_(std::move(byDefault)) {}
  void operator()(void* self, const Value& arg) const {
    call_(self, std::holds_alternative<std::monostate>(arg) ? byDefault_ : arg);
  }
  explicit operator bool() const { return static_cast<bool>(call_); }

 private:
  Call call_;
  Value byDefault_;
};

// A method designers can bind to event lists, buttons and delayed calls by name. Its result, if
// any, is ignored. The ArgInfo part describes its one argument; a method of several arguments
// lists them in `args` instead (the ArgInfo part then says None).
struct MethodInfo : ArgInfo {
  std::string name;
  std::vector<ArgInfo> args;
  // Calls the method; an argument that does not fit gives the parameter's default (every
  // parameter's, for a method of several arguments).
  MethodCall call;
  // Methods of several arguments: one value per entry of `args`, in order (missing or unfitting
  // ones give the parameter's default).
  TableCall<void(void* self, const std::vector<Value>& args)> callArgs;
};

// "a vector3", "a component TriggerableBase", "no argument", "an int and a component
// TriggerableBase", ... for messages and --list.
std::string ArgDescription(const ArgInfo& a);
std::string ArgDescription(const MethodInfo& m);

struct CommandInfo {
  std::string name;
  TableCall<void(void* self)> run;
};

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Struct;
  std::type_index cppType = typeid(void);
  const TypeInfo* base = nullptr;
  std::string menuPath;           // add-component or create-menu entry
  std::string defaultAssetName;   // records: the name a new asset gets
  std::unique_ptr<Component> (*createComponent)() = nullptr;
  uint16_t contactHooks = 0xffff;  // components: the ContactHook bits the class overrides
  std::shared_ptr<Record> (*createRecord)() = nullptr;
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

  // Registers T under `name` (T::Reflect lists its members) and returns its table.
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

// What a type's Reflect is handed to list its members.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeInfo& info() { return info_; }

  // B's members (its Reflect), listed at this point: registrations call it first, so that a
  // type's fields start with its base's. B is T's first base.
  template <class B>
  TypeBuilder& Base();
  TypeBuilder& Menu(std::string path) {
    info_.menuPath = std::move(path);
    return *this;
  }
  TypeBuilder& AssetName(std::string name) {
    info_.defaultAssetName = std::move(name);
    return *this;
  }

  // A stored field: read from files, written back, shown by the inspector.
  template <class M>
  TypeBuilder& Field(std::string_view name, M T::*member);
  // Run-time state: written by the inspector, never read from files.
  template <class M>
  TypeBuilder& State(std::string_view name, M T::*member);
  // Read-only computed state: `getter(const T&)` gives its value.
  template <class F>
  TypeBuilder& Getter(std::string_view name, F getter);
  // A read-write property: the getter reads it, the setter takes a value of the getter's type
  // (set refuses values that do not convert to it). Shown by the inspector, never loaded.
  template <class G, class S>
  TypeBuilder& Property(std::string_view name, G getter, S setter);

  // A method of T (or of a base); the result is ignored. A file gives one argument as
  // "argument", several as "arguments" (engine/core/event_list.h).
  template <class C, class R, class... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string_view name, R (C::*fn)(A...));
  template <class C, class R, class... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string_view name, R (C::*fn)(A...) const);
  // A method of one argument whose parameter has a default in code: a wired call that gives no
  // argument (and a delayed call by name) gets `byDefault` rather than the kind's default.
  template <class C, class R, class A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string_view name, R (C::*fn)(A), Value byDefault);
  // A bindable form written as a function of (T&) or (T&, argument), for operations that take
  // several arguments in code: `t.Method("LoadLevel", [](Game& g, int i) { g.Load(0, i); });`
  template <class F>
  requires std::is_class_v<F> TypeBuilder& Method(std::string_view name, F fn);
  // A designer tool run by name on an instance (Registry::RunCommand).
  TypeBuilder& Command(std::string_view name, void (T::*fn)());

 private:
  template <class F, class L, class R, class Self, class... A>
  TypeBuilder& MethodFromCallable(std::string_view name, F fn, R (L::*)(Self, A...) const);
  template <class... A, class Invoke>
  TypeBuilder& Bind(std::string_view name, Invoke invoke, Value byDefault = {});

  TypeInfo& info_;
};

}  // namespace eng

#include "engine/core/registry_bind.h"
