#pragma once
// How TypeBuilder turns a registration into table entries (engine/core/registry.h has the
// interface; include that, not this).
//
// A stored field becomes its name, flags, offset and a pointer to its type's FieldOps: one table
// per field type, made here once from FieldTraits, so a type with twenty float fields adds no
// code for them. The four calls of every stored field are the same four functions (registry.cpp),
// which add the offset to the instance and hand the value to the table. Getters, properties,
// methods and commands keep their callable in the entry's CallData and share one call function per
// signature. Arguments of methods are read and checked by one set of functions per parameter
// type.
#include <cstring>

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

// The C++ type an argument or field of kind KindOf<D>() names: the referenced class, the enum.
template <class D>
constexpr const std::type_info* HeldType() {
  if constexpr (kIsRef<D>)
    return &typeid(typename RefTarget<D>::type);
  else if constexpr (std::is_enum_v<D>)
    return &typeid(D);
  else
    return &typeid(void);
}

// ---- Fields

// The operations of one field type, on the value itself: shared by every field of the type.
struct FieldOps {
  void (*read)(void* value, const nlohmann::json& j, ReadContext& ctx, const JsonPath& ptr);
  nlohmann::json (*write)(const void* value, WriteContext& ctx);
  Value (*get)(const void* value);
  bool (*set)(void* value, const Value& v);
  std::string (*name)();  // FieldInfo::typeName
  ArgKind kind;           // FieldInfo::kind
  const std::type_info* refType;  // FieldInfo::refType
};

template <class M>
struct FieldOpsOf {
  static void Read(void* v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    FieldTraits<M>::Read(*static_cast<M*>(v), j, ctx, p);
  }
  static nlohmann::json Write(const void* v, WriteContext& ctx) {
    return FieldTraits<M>::Write(*static_cast<const M*>(v), ctx);
  }
  static Value Get(const void* v) { return FieldTraits<M>::ToValue(*static_cast<const M*>(v)); }
  static bool Set(void* v, const Value& x) { return FieldTraits<M>::FromValue(*static_cast<M*>(v), x); }
  static std::string Name() { return FieldTraits<M>::Name(); }
  // Fields whose values a method could take (not lists, assets or structs) carry their kind.
  static constexpr bool kTakeable = kIsValue<M> && !kIsTransform<M>;
  static constexpr FieldOps kTable = {&Read,
                                      &Write,
                                      &Get,
                                      &Set,
                                      &Name,
                                      kTakeable ? KindOf<M>() : ArgKind::None,
                                      kTakeable ? HeldType<M>() : &typeid(void)};
};

// A data member pointer is the member's offset in its class: so the Itanium C++ ABI has it, which
// the desktop and the browser compilers follow (checked by the registry's tests).
template <class T, class M>
std::ptrdiff_t OffsetOf(M T::*member) {
  static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "a data member pointer is an offset");
  std::ptrdiff_t offset;
  std::memcpy(&offset, &member, sizeof offset);
  return offset;
}

// Entries of `type` (registry.cpp): a stored field at `offset`; a getter or property.
void AddStoredField(TypeInfo& type, std::string_view name, const FieldOps& ops, std::ptrdiff_t offset,
                    bool serialized);
void AddProperty(TypeInfo& type, std::string_view name, const FieldOps& ops,
                 TableCall<nlohmann::json(const void*, WriteContext&)> write, TableCall<Value(const void*)> get,
                 TableCall<bool(void*, const Value&)> set, bool readOnly);
bool RefuseSet(const CallData&, void*, const Value&);

template <class T, class R, class G>
nlohmann::json PropertyWrite(const CallData& d, const void* self, WriteContext& ctx) {
  return FieldTraits<R>::Write(d.As<G>()(*static_cast<const T*>(self)), ctx);
}
template <class T, class R, class G>
Value PropertyGet(const CallData& d, const void* self) {
  return FieldTraits<R>::ToValue(d.As<G>()(*static_cast<const T*>(self)));
}
template <class T, class R, class S>
bool PropertySet(const CallData& d, void* self, const Value& v) {
  R value{};
  if (!FieldTraits<R>::FromValue(value, v)) return false;
  d.As<S>()(*static_cast<T*>(self), value);
  return true;
}

// ---- Method arguments: one set of functions per parameter type

template <class D>
void ReadArg(const nlohmann::json& j, ReadContext& ctx, const JsonPath& p, Value& out) {
  D d{};
  FieldTraits<D>::Read(d, j, ctx, p);
  out = FieldTraits<D>::ToValue(d);
}
template <class D>
bool AcceptsValue(const Value& v) {
  D d{};
  return FieldTraits<D>::FromValue(d, v);
}
// A record lent to the raise: of the type taken, and writable where the method writes it.
template <class D, bool writes>
bool AcceptsRecord(const Value& v) {
  auto* r = std::get_if<RecordRef>(&v);
  return r && r->ptr && r->type == typeid(D) && !(writes && r->readOnly);
}
inline bool AcceptsAny(const Value&) { return true; }
inline bool AcceptsNone(const Value&) { return false; }

// The names of an enumeration, for --list.
template <class E>
std::string EnumNameList() {
  std::string out;
  for (auto& [val, n] : EnumNames<E>::values) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

template <class P>
void Describe(ArgInfo& m) {
  using D = typename Stored<P>::type;
  if constexpr (kIsValue<D>) {
    m.arg = KindOf<D>();
    m.argType = *HeldType<D>();
    if constexpr (std::is_enum_v<D>) m.argNames = EnumNameList<D>();
    m.readArg = &ReadArg<D>;
    m.accepts = &AcceptsValue<D>;
  } else {
    static_assert(std::is_class_v<D> && std::is_reference_v<P>,
                  "a bindable argument is a bool, int, float, string, vector, colour, enum, object or "
                  "component, or a record taken by reference");
    m.arg = ArgKind::Record;
    m.argType = typeid(D);
    m.accepts = &AcceptsRecord<D, !std::is_const_v<std::remove_reference_t<P>>>;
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
    if (AcceptsRecord<D, !std::is_const_v<std::remove_reference_t<P>>>(v)) {
      f(*static_cast<D*>(std::get_if<RecordRef>(&v)->ptr));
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

// ---- Method and command calls: `Invoke` is a callable of (T&, parameters...) kept in CallData

template <class T, class Invoke>
void CallWithoutArgument(const CallData& d, void* self, const Value&) {
  d.As<Invoke>()(*static_cast<T*>(self));
}
template <class T, class Invoke, class A>
void CallWithArgument(const CallData& d, void* self, const Value& v) {
  const Invoke& invoke = d.As<Invoke>();
  WithArg<A>(v, [&](auto&& a) { invoke(*static_cast<T*>(self), std::forward<decltype(a)>(a)); });
}
template <class T, class Invoke, class... A>
void CallWithArguments(const CallData& d, void* self, const std::vector<Value>& v) {
  const Invoke& invoke = d.As<Invoke>();
  WithArgs<A...>(v, 0, [&](auto&&... a) { invoke(*static_cast<T*>(self), std::forward<decltype(a)>(a)...); });
}
// A method of several arguments called by one value: every parameter's default.
template <class T, class Invoke, class... A>
void CallWithDefaults(const CallData& d, void* self, const Value&) {
  CallWithArguments<T, Invoke, A...>(d, self, {});
}
template <class T>
void RunCommandOf(const CallData& d, void* self) {
  (static_cast<T*>(self)->*d.As<void (T::*)()>())();
}

template <class T>
std::unique_ptr<Component> CreateComponent() {
  return std::unique_ptr<Component>(new T());
}
template <class T>
std::shared_ptr<Record> CreateRecord() {
  return std::make_shared<T>();
}

}  // namespace bind_detail

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  TypeBuilder<B> b(info_);
  B::Reflect(b);
  return *this;
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string_view name, M T::*member) {
  bind_detail::AddStoredField(info_, name, bind_detail::FieldOpsOf<M>::kTable, bind_detail::OffsetOf(member), true);
  return *this;
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::State(std::string_view name, M T::*member) {
  bind_detail::AddStoredField(info_, name, bind_detail::FieldOpsOf<M>::kTable, bind_detail::OffsetOf(member), false);
  return *this;
}

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::Getter(std::string_view name, F getter) {
  using R = std::decay_t<decltype(getter(std::declval<const T&>()))>;
  bind_detail::AddProperty(info_, name, bind_detail::FieldOpsOf<R>::kTable,
                           {&bind_detail::PropertyWrite<T, R, F>, CallData::Of(getter)},
                           {&bind_detail::PropertyGet<T, R, F>, CallData::Of(getter)}, {&bind_detail::RefuseSet},
                           /*readOnly=*/true);
  return *this;
}

template <class T>
template <class G, class S>
TypeBuilder<T>& TypeBuilder<T>::Property(std::string_view name, G getter, S setter) {
  using R = std::decay_t<decltype(getter(std::declval<const T&>()))>;
  static_assert(std::is_default_constructible_v<R>, "a property's type must be default-constructible");
  bind_detail::AddProperty(info_, name, bind_detail::FieldOpsOf<R>::kTable,
                           {&bind_detail::PropertyWrite<T, R, G>, CallData::Of(getter)},
                           {&bind_detail::PropertyGet<T, R, G>, CallData::Of(getter)},
                           {&bind_detail::PropertySet<T, R, S>, CallData::Of(setter)}, /*readOnly=*/false);
  return *this;
}

template <class T>
template <class C, class R, class... A>
requires std::is_base_of_v<C, T> TypeBuilder<T>& TypeBuilder<T>::Method(std::string_view name, R (C::*fn)(A...)) {
  return Bind<A...>(name, [fn](T& self, auto&&... a) { (void)(self.*fn)(std::forward<decltype(a)>(a)...); });
}

template <class T>
template <class C, class R, class... A>
requires std::is_base_of_v<C, T> TypeBuilder<T>& TypeBuilder<T>::Method(std::string_view name,
                                                                         R (C::*fn)(A...) const) {
  return Bind<A...>(name, [fn](T& self, auto&&... a) { (void)(self.*fn)(std::forward<decltype(a)>(a)...); });
}

template <class T>
template <class C, class R, class A>
requires std::is_base_of_v<C, T> TypeBuilder<T>& TypeBuilder<T>::Method(std::string_view name, R (C::*fn)(A),
                                                                         Value byDefault) {
  return Bind<A>(
      name, [fn](T& self, auto&& a) { (void)(self.*fn)(std::forward<decltype(a)>(a)); }, std::move(byDefault));
}

template <class T>
template <class F>
requires std::is_class_v<F> TypeBuilder<T>& TypeBuilder<T>::Method(std::string_view name, F fn) {
  return MethodFromCallable(name, std::move(fn), &F::operator());
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Command(std::string_view name, void (T::*fn)()) {
  info_.commands.push_back({std::string(name), {&bind_detail::RunCommandOf<T>, CallData::Of(fn)}});
  return *this;
}

template <class T>
template <class F, class L, class R, class Self, class... A>
TypeBuilder<T>& TypeBuilder<T>::MethodFromCallable(std::string_view name, F fn, R (L::*)(Self, A...) const) {
  static_assert(std::is_same_v<std::remove_cvref_t<Self>, T>, "a bound form takes (T&, argument)");
  return Bind<A...>(name, [fn](T& self, auto&&... a) { (void)fn(self, std::forward<decltype(a)>(a)...); });
}

template <class T>
template <class... A, class Invoke>
TypeBuilder<T>& TypeBuilder<T>::Bind(std::string_view name, Invoke invoke, Value byDefault) {
  MethodInfo& m = info_.methods.emplace_back();
  m.name = name;
  const CallData data = CallData::Of(invoke);
  if constexpr (sizeof...(A) == 0) {
    m.accepts = &bind_detail::AcceptsAny;
    m.call = MethodCall::Call(&bind_detail::CallWithoutArgument<T, Invoke>, data);
  } else if constexpr (sizeof...(A) >= 2) {
    (bind_detail::Describe<A>(m.args.emplace_back()), ...);
    m.accepts = &bind_detail::AcceptsNone;  // never handed a raised value
    m.callArgs = {&bind_detail::CallWithArguments<T, Invoke, A...>, data};
    m.call = MethodCall::Call(&bind_detail::CallWithDefaults<T, Invoke, A...>, data);
  } else {
    bind_detail::Describe<A...>(m);
    m.call = MethodCall(MethodCall::Call(&bind_detail::CallWithArgument<T, Invoke, A...>, data), std::move(byDefault));
  }
  return *this;
}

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
      info.createComponent = &bind_detail::CreateComponent<T>;
  } else if constexpr (std::is_base_of_v<Record, T>) {
    info.kind = TypeKind::Record;
    if constexpr (!std::is_abstract_v<T>) info.createRecord = &bind_detail::CreateRecord<T>;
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
