/*
 * Gives each field type the same set of static functions, picked at compile time from the C++
 * type, so calling code can treat fields alike. Read checks the JSON before it assigns, and
 * reports a misfit to the ReadContext with the JsonPath of the bad entry instead of throwing; for
 * plain values a refused input leaves the field as it was. Write produces JSON. ToValue and
 * FromValue carry a field through the untyped Value, and FromValue's bool tells whether the kinds
 * fitted. Lists call the traits of their element type for each entry, and structs are handed on
 * with their TypeInfo.
 */
#pragma once
// Field traits: how each C++ field type is read from JSON, written back, and converted to and
// from an untyped Value. Included by registry.h; modules add their own specialisations.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/serialize.h"
#include "engine/core/value.h"

namespace eng {

// A 32-bit set of layer numbers. JSON: an integer bit set, or a list of layer numbers.
struct LayerMask {
  uint32_t bits = 0;
  // The range test must come first: shifting a 32-bit value by a negative amount or by 32 or more
  // is undefined. A layer outside 0..31 is simply not contained.
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  static LayerMask All() { return {0xFFFFFFFFu}; }
  // Layer 3 gives 1 << 3 = 8. A layer outside 0..31 gives the empty mask.
  static LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  bool operator==(const LayerMask&) const = default;
};

// Enumerations list their names once, at GLOBAL scope (outside every namespace), with
// qualified names:
//   ENG_ENUM(eng::ForceMode, {eng::ForceMode::Force, "Force"}, {eng::ForceMode::Impulse, "Impulse"});
// JSON takes the name or the number.
template <class E>
struct EnumNames;
// The name pairs contain commas, which split them into several macro arguments; __VA_ARGS__ joins
// them again. The caller supplies the closing semicolon. EnumNames has no general definition, so
// reading or writing an enumeration without this table does not compile.
#define ENG_ENUM(E, ...)                                                 \
  template <>                                                            \
  struct eng::EnumNames<E> {                                             \
    static constexpr std::pair<E, const char*> values[] = {__VA_ARGS__}; \
  }

namespace detail {
// type_name() says "number" for integers and fractions alike. Telling them apart keeps messages
// meaningful: 1.5 in an int field gives "expected integer, found number".
inline std::string TypeOfJson(const nlohmann::json& j) {
  if (j.is_number_integer()) return "integer";
  if (j.is_number()) return "number";
  return j.type_name();
}
// Fails without a message, so that the caller can say what it expected. The out array needs room
// for maxN floats and may be partly filled when the result is false, so callers pass a temporary
// and copy from it only on success.
inline bool ReadFloatArray(const nlohmann::json& j, float* out, size_t minN, size_t maxN) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    double d = j[i].get<double>();
    // Tested before the cast, because converting a double beyond float's range is undefined; 1e39
    // is refused here. NaN needs the isfinite test, since it compares false with any limit.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}
// JSON has no way to write NaN or infinity, so these become null. Widening a finite float to
// double is exact, so the same float comes back when it is read.
inline nlohmann::json FloatJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  return static_cast<double>(f);
}
glm::quat EulerDegreesToQuat(glm::vec3 d);
glm::vec3 QuatToEulerDegrees(glm::quat q);
}  // namespace detail

// Reads/writes/converts one C++ field type. Modules add specialisations for field types of
// their own (sound clips, materials, meshes, ...).
template <class T, class Enable = void>
struct FieldTraits {
  // The condition depends on T, so it fails only when a type without a specialisation is actually
  // used, not when this header is parsed.
  static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
};

// Defaults shared by the traits below.
template <class T>
struct FieldTraitsBase {
  // The pair for types that do not travel in a Value: ToValue gives an empty one and FromValue
  // refuses everything. A specialisation that does convert hides these with its own static
  // functions, as LayerMask does.
  static Value ToValue(const T&) { return {}; }
  static bool FromValue(T&, const Value&) { return false; }
};

template <>
struct FieldTraits<bool> {
  static std::string Name() { return "bool"; }
  static void Read(bool& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_boolean()) v = j.get<bool>();
    else ctx.Error(p, "expected bool, found " + detail::TypeOfJson(j));
  }
  static nlohmann::json Write(const bool& v, WriteContext&) { return v; }
  static Value ToValue(const bool& v) { return v; }
  static bool FromValue(bool& v, const Value& x) {
    // The comma operator assigns first and then yields true. Only a bool fits; an int 1 is
    // refused.
    if (auto* b = std::get_if<bool>(&x)) return v = *b, true;
    return false;
  }
};

template <>
struct FieldTraits<int> {
  static std::string Name() { return "int"; }
  static void Read(int& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_number_integer()) {
      int64_t i = j.get<int64_t>();
      // An unsigned number above INT64_MAX would turn negative in the conversion to int64_t:
      // 18446744073709551615 would become -1 and pass the range test. Setting INT64_MAX makes the
      // next line refuse it.
      if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT32_MAX)) i = INT64_MAX;
      if (i < INT32_MIN || i > INT32_MAX) return ctx.Error(p, "integer out of range");
      v = static_cast<int>(i);
    } else {
      ctx.Error(p, "expected integer, found " + detail::TypeOfJson(j));
    }
  }
  static nlohmann::json Write(const int& v, WriteContext&) { return v; }
  static Value ToValue(const int& v) { return v; }
  static bool FromValue(int& v, const Value& x) {
    if (auto* i = std::get_if<int>(&x)) return v = *i, true;
    if (auto* f = std::get_if<float>(&x)) {
      // The float literal rounds up to 2147483648, so with >= the largest float accepted is
      // 2147483520 and the result of lround fits an int.
      if (!std::isfinite(*f) || std::fabs(*f) >= 2147483647.f) return false;
      // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
      return v = static_cast<int>(std::lround(*f)), true;
    }
    return false;
  }
};

template <>
struct FieldTraits<float> {
  static std::string Name() { return "float"; }
  static void Read(float& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    // Integers count as numbers too, so 3 is accepted for a float field.
    if (!j.is_number()) return ctx.Error(p, "expected number, found " + detail::TypeOfJson(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      return ctx.Error(p, "number out of range");
    v = static_cast<float>(d);
  }
  static nlohmann::json Write(const float& v, WriteContext&) { return detail::FloatJson(v); }
  static Value ToValue(const float& v) { return v; }
  static bool FromValue(float& v, const Value& x) {
    if (auto* f = std::get_if<float>(&x)) return v = *f, true;
    // Floats hold whole numbers exactly only up to 16777216; 16777217 becomes 16777216.
    if (auto* i = std::get_if<int>(&x)) return v = static_cast<float>(*i), true;
    return false;
  }
};

template <>
struct FieldTraits<std::string> {
  static std::string Name() { return "string"; }
  static void Read(std::string& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_string()) v = j.get_ref<const std::string&>();
    else ctx.Error(p, "expected string, found " + detail::TypeOfJson(j));
  }
  static nlohmann::json Write(const std::string& v, WriteContext&) { return v; }
  static Value ToValue(const std::string& v) { return v; }
  static bool FromValue(std::string& v, const Value& x) {
    if (auto* s = std::get_if<std::string>(&x)) return v = *s, true;
    return false;
  }
};

// Shared by the glm vectors. V must be indexable from 0 to N - 1 and be one of the kinds a Value
// can hold.
template <int N, class V>
struct VecTraits {
  static std::string Name() { return "vector" + std::to_string(N); }
  static void Read(V& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    float f[N];
    // The same minimum and maximum demand exactly N entries. Reading into f first means that a bad
    // third number does not leave v with two new components and one old.
    if (!detail::ReadFloatArray(j, f, N, N))
      return ctx.Error(p, "expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) v[i] = f[i];
  }
  static nlohmann::json Write(const V& v, WriteContext&) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(detail::FloatJson(v[i]));
    return a;
  }
  static Value ToValue(const V& v) { return v; }
  static bool FromValue(V& v, const Value& x) {
    if (auto* p = std::get_if<V>(&x)) return v = *p, true;
    return false;
  }
};
template <>
struct FieldTraits<glm::vec2> : VecTraits<2, glm::vec2> {};
template <>
struct FieldTraits<glm::vec3> : VecTraits<3, glm::vec3> {};
template <>
struct FieldTraits<glm::vec4> : VecTraits<4, glm::vec4> {};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<glm::quat> {
  static std::string Name() { return "rotation"; }
  static void Read(glm::quat& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    float f[3];
    if (!detail::ReadFloatArray(j, f, 3, 3))
      return ctx.Error(p, "expected Euler angles [x, y, z] in degrees");
    v = detail::EulerDegreesToQuat({f[0], f[1], f[2]});
  }
  static nlohmann::json Write(const glm::quat& v, WriteContext& c) {
    // The angles are worked out from the quaternion, because the ones read from the file are not
    // kept.
    return FieldTraits<glm::vec3>::Write(detail::QuatToEulerDegrees(v), c);
  }
  static Value ToValue(const glm::quat& v) { return v; }
  static bool FromValue(glm::quat& v, const Value& x) {
    if (auto* q = std::get_if<glm::quat>(&x)) return v = *q, true;
    // A vector3 is taken as Euler angles in degrees, matching the JSON form, so a vector3 value
    // can drive a rotation.
    if (auto* e = std::get_if<glm::vec3>(&x)) return v = detail::EulerDegreesToQuat(*e), true;
    return false;
  }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
  static std::string Name() { return "color"; }
  static void Read(Color& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p);
  static nlohmann::json Write(const Color& v, WriteContext&) {
    // The json library makes an array of this brace list, since its elements are not name and
    // value pairs. Alpha is written even if the file gave only three numbers.
    return {detail::FloatJson(v.r), detail::FloatJson(v.g), detail::FloatJson(v.b),
            detail::FloatJson(v.a)};
  }
  static Value ToValue(const Color& v) { return v; }
  static bool FromValue(Color& v, const Value& x) {
    if (auto* c = std::get_if<Color>(&x)) return v = *c, true;
    if (auto* c = std::get_if<glm::vec4>(&x)) return v = Color::From(*c), true;
    return false;
  }
};

template <>
struct FieldTraits<LayerMask> : FieldTraitsBase<LayerMask> {
  static std::string Name() { return "layermask"; }
  static void Read(LayerMask& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_number_integer()) {
      int64_t i = j.get<int64_t>();
      // Must run before the -1 test: 18446744073709551615 converts to -1 and would otherwise be
      // read as all layers. The value -2 falls through to the range error.
      if (j.is_number_unsigned() && j.get<uint64_t>() > 0xFFFFFFFFull) i = -2;
      // A signed -1 has all 32 bits set and stands for every layer.
      if (i == -1) i = 0xFFFFFFFFll;
      if (i < 0 || i > 0xFFFFFFFFll) return ctx.Error(p, "layer mask out of range");
      v.bits = static_cast<uint32_t>(i);
      return;
    }
    if (!j.is_array()) return ctx.Error(p, "expected a layer mask (integer or list of layers)");
    // Collected apart from v, so a bad entry leaves the old mask in place. [0, 3] gives 1 | 8 = 9,
    // a repeated layer changes nothing, and an empty list gives 0.
    uint32_t bits = 0;
    for (size_t k = 0; k < j.size(); ++k) {
      if (!j[k].is_number_integer() || j[k].get<int64_t>() < 0 || j[k].get<int64_t>() > 31)
        return ctx.Error(p.Index(k), "expected a layer number 0..31");
      bits |= 1u << j[k].get<int>();
    }
    v.bits = bits;
  }
  static nlohmann::json Write(const LayerMask& v, WriteContext&) { return v.bits; }
  // The bits travel as an int, so the full mask appears as -1; FromValue casts back and restores
  // the same 32 bits.
  static Value ToValue(const LayerMask& v) { return static_cast<int>(v.bits); }
  static bool FromValue(LayerMask& v, const Value& x) {
    if (auto* i = std::get_if<int>(&x)) return v.bits = static_cast<uint32_t>(*i), true;
    return false;
  }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() { return "enum"; }
  static void Read(E& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      for (auto& [val, name] : EnumNames<E>::values)
        if (s == name) return void(v = val);
      return ctx.Error(p, "unknown value \"" + s + "\"");
    }
    if (j.is_number_integer()) {
      // Numbers are checked against the table too, so a file can set only values that have a name.
      for (auto& [val, name] : EnumNames<E>::values)
        if (static_cast<int64_t>(val) == j.get<int64_t>()) return void(v = val);
      return ctx.Error(p, "unknown value " + j.dump());
    }
    ctx.Error(p, "expected an enumeration name");
  }
  static nlohmann::json Write(const E& v, WriteContext&) {
    // The first matching entry wins, so if two names share a value, the one listed first is
    // written. A value outside the table is written as its number.
    for (auto& [val, name] : EnumNames<E>::values)
      if (val == v) return name;
    return static_cast<int64_t>(v);
  }
  static Value ToValue(const E& v) { return static_cast<int>(v); }
  static bool FromValue(E& v, const Value& x) {
    if (auto* i = std::get_if<int>(&x)) {
      for (auto& [val, name] : EnumNames<E>::values)
        if (static_cast<int>(val) == *i) return v = val, true;
    }
    if (auto* s = std::get_if<std::string>(&x)) {
      for (auto& [val, name] : EnumNames<E>::values)
        if (*s == name) return v = val, true;
    }
    return false;
  }
};

// References to objects and components of the same file: the local id (or null).
// A reference to an object's id where a component type is expected takes the object's first
// component of that type.
template <class T>
struct FieldTraits<Ref<T>> {
  static std::string Name() { return std::is_same_v<T, Object> ? "object" : "component"; }
  static void Read(Ref<T>& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_null()) return v.reset();
    if (!j.is_number_integer()) return ctx.Error(p, "expected a reference id or null");
    ReadContext::Target t = ctx.Resolve(j.get<int64_t>());
    if (!t.object) return ctx.Error(p, "dangling reference " + j.dump());
    if constexpr (std::is_same_v<T, Object>) {
      v = t.object;
    } else {
      // An id that names a component must itself be of type T; the search through the object's
      // components happens only when the id names the object.
      T* c = t.component ? dynamic_cast<T*>(t.component) : t.object->GetComponent<T>();
      if (!c) return ctx.Error(p, "reference " + j.dump() + " is not a component of the expected type");
      v = c;
    }
  }
  static nlohmann::json Write(const Ref<T>& v, WriteContext& c) {
    T* t = v.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, Object>) return c.WriteRef(t, nullptr);
    else return c.WriteRef(&static_cast<Component*>(t)->object(), t);
  }
  static Value ToValue(const Ref<T>& v) {
    if constexpr (std::is_same_v<T, Object>) return v;
    else return Ref<Component>(static_cast<Component*>(v.get()));
  }
  static bool FromValue(Ref<T>& v, const Value& x) {
    if constexpr (std::is_same_v<T, Object>) {
      if (auto* r = std::get_if<Ref<Object>>(&x)) return v = *r, true;
    } else {
      if (auto* r = std::get_if<Ref<Component>>(&x)) {
        T* t = dynamic_cast<T*>(r->get());
        // The cast gives null both for an empty reference and for a component of another type. The
        // first is accepted and clears v; the second is refused and v stays unchanged.
        if (!t && r->get()) return false;
        return v = t, true;
      }
    }
    return false;
  }
};

// Assets by path.
template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>>
    : FieldTraitsBase<std::shared_ptr<A>> {
  static std::string Name() { return "asset"; }
  static void Read(std::shared_ptr<A>& v, const nlohmann::json& j, ReadContext& ctx,
                   const JsonPath& p) {
    if (j.is_null()) return v.reset();
    if (!j.is_string()) return ctx.Error(p, "expected an asset path or null");
    if (!ctx.assets()) return ctx.Error(p, "assets cannot be referenced here");
    std::vector<std::string> errors;
    // Assigned directly, so a failed load leaves v null rather than keeping the earlier asset.
    v = ctx.assets()->template Load<A>(j.get_ref<const std::string&>(), &errors);
    if (!v) {
      ctx.Error(p, "cannot load asset \"" + j.get_ref<const std::string&>() + "\"" +
                       (errors.empty() ? std::string() : ": " + errors.front()));
      return;
    }
    // An asset that loaded with problems of its own (a record naming a broken template, say):
    // those are reported once, on its first load, naming their files.
    for (const std::string& e : errors) ctx.Report(e);
  }
  static nlohmann::json Write(const std::shared_ptr<A>& v, WriteContext&) {
    if (!v) return nullptr;
    return static_cast<const Asset&>(*v).assetPath();
  }
};

template <class U>
struct FieldTraits<std::vector<U>> : FieldTraitsBase<std::vector<U>> {
  static std::string Name() { return "list<" + FieldTraits<U>::Name() + ">"; }
  static void Read(std::vector<U>& v, const nlohmann::json& j, ReadContext& ctx,
                   const JsonPath& p) {
    if (!j.is_array()) return ctx.Error(p, "expected a list, found " + detail::TypeOfJson(j));
    // The list in the file replaces the old contents instead of adding to them; JSON that is not a
    // list has already returned and left them alone.
    v.clear();
    v.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // The entry is added before it is read, so one that fails keeps its default and the others
      // keep their positions: [1, "x", 3] read as ints gives 1, 0, 3 and one error at index 1.
      v.emplace_back();
      FieldTraits<U>::Read(v.back(), j[i], ctx, p.Index(i));
    }
  }
  static nlohmann::json Write(const std::vector<U>& v, WriteContext& c) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& x : v) a.push_back(FieldTraits<U>::Write(x, c));
    return a;
  }
};

struct TypeInfo;
// Plain structs that describe themselves with a static Reflect (designer lists of settings).
void ReadStruct(void* self, const TypeInfo& type, const nlohmann::json& j, ReadContext& ctx,
                const JsonPath& p);
// The struct's type is erased, so self must point to an object of exactly the type that the
// TypeInfo describes.
nlohmann::json WriteStruct(const void* self, const TypeInfo& type, WriteContext& ctx);

template <class S>
struct StructReflect {
  // Only declared here, because TypeInfo is still incomplete at this point.
  static const TypeInfo& Type();
};

template <class S>
struct FieldTraits<S, std::enable_if_t<std::is_class_v<S> && !std::is_base_of_v<Component, S> &&
                                       !std::is_base_of_v<Asset, S> &&
                                       requires { &S::Reflect; }>>
    : FieldTraitsBase<S> {
  static std::string Name() { return "struct"; }
  static void Read(S& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    ReadStruct(&v, StructReflect<S>::Type(), j, ctx, p);
  }
  static nlohmann::json Write(const S& v, WriteContext& c) {
    return WriteStruct(&v, StructReflect<S>::Type(), c);
  }
};

}  // namespace eng
