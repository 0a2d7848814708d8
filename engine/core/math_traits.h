/*
 * Converts eases and curves to and from JSON, reporting a bad entry to the ReadContext with its
 * path and leaving the old value in place. An ease travels as its name, while a curve is read from
 * a preset name or a list of keys and written as a list.
 */
#pragma once
// Field traits for the math types designers set in files: eases by name and keyed curves.
//   "ease": "OutQuad"
//   "curve": [[0, 0], [1, 1]]                 keys as [time, value] (flat tangents)
//            [[0, 0, 0, 2], [1, 1, 2, 0]]     or [time, value, inTangent, outTangent]
//            "EaseInOut"                      the smooth step from (0, 0) to (1, 1)
//            "Linear"                         the line from (0, 0) to (1, 1)
#include "engine/core/field_traits.h"
#include "engine/math/curve.h"
#include "engine/math/ease.h"

namespace eng {

template <>
struct FieldTraits<Ease> {
  static std::string Name() { return "ease"; }
  static void Read(Ease& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (!j.is_string()) return ctx.Error(p, "expected an ease name such as \"OutQuad\"");
    const std::string& name = j.get_ref<const std::string&>();
    if (auto e = EaseFromName(name)) v = *e;
    else ctx.Error(p, "unknown ease \"" + name + "\"");
  }
  static nlohmann::json Write(const Ease& v, WriteContext&) { return EaseName(v); }
  static Value ToValue(const Ease& v) { return static_cast<int>(v); }
  static bool FromValue(Ease& v, const Value& x) {
    if (auto* s = std::get_if<std::string>(&x))
      if (auto e = EaseFromName(*s)) return v = *e, true;
    return false;
  }
};

template <>
struct FieldTraits<Curve> : FieldTraitsBase<Curve> {
  static std::string Name() { return "curve"; }
  static void Read(Curve& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    if (j.is_string()) {
      const std::string& preset = j.get_ref<const std::string&>();
      if (preset == "EaseInOut") v = Curve::EaseInOut(0, 0, 1, 1);
      else if (preset == "Linear") v = Curve::Linear(0, 0, 1, 1);
      else ctx.Error(p, "unknown curve preset " + j.dump());
      return;
    }
    if (!j.is_array()) return ctx.Error(p, "expected a list of curve keys");
    // Keys gather here first, so an error halfway through the list leaves v as it was.
    std::vector<CurveKey> keys;
    keys.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      float k[4] = {0, 0, 0, 0};
      // Three numbers would give an in tangent without an out one, so that length is refused. The
      // key [1, 1] keeps the zeros in k and becomes (1, 1, 0, 0).
      if (!detail::ReadFloatArray(j[i], k, 2, 4) || j[i].size() == 3)
        return ctx.Error(p.Index(i), "expected [time, value] or [time, value, in, out]");
      keys.push_back({k[0], k[1], k[2], k[3]});
    }
    v.SetKeys(std::move(keys));
  }
  static nlohmann::json Write(const Curve& v, WriteContext&) {
    nlohmann::json a = nlohmann::json::array();
    // Tangents are written even when zero, so presets and two-number keys come back as four-number
    // keys.
    for (auto& k : v.keys())
      a.push_back({detail::FloatJson(k.time), detail::FloatJson(k.value), detail::FloatJson(k.inTangent),
                   detail::FloatJson(k.outTangent)});
    return a;
  }
};

}  // namespace eng
