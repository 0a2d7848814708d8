/*
 * Spells the location of a JSON value as pointer text and moves reflected structs, colours and
 * scene references between C++ and JSON. A path is a chain linked by parent pointers, turned into
 * text only when str() walks it. ReadStruct extends the path by each key and hands it to that
 * field's reader, so an error names the exact spot.
 */
#include "engine/core/serialize.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/data/json.h"
#include "engine/math/vecmath.h"

namespace eng {

namespace {
// Appends the pointer of `node` below `at` (whose pointer `out` holds); false if it is not there.
bool FindNode(const nlohmann::json& at, const nlohmann::json* node, std::string& out) {
  // Matches by address, not by equal content, so a copy of the node is never found.
  if (&at == node) return true;
  const size_t mark = out.size();
  if (at.is_object()) {
    for (auto it = at.begin(); it != at.end(); ++it) {
      out += '/';
      out += JsonPointerEscape(it.key());
      if (FindNode(it.value(), node, out)) return true;
      // Drops the branch that failed, so the next sibling starts from the same prefix.
      out.resize(mark);
    }
  } else if (at.is_array()) {
    for (size_t i = 0; i < at.size(); ++i) {
      out += '/';
      out += std::to_string(i);
      if (FindNode(at[i], node, out)) return true;
      out.resize(mark);
    }
  }
  return false;
}
}  // namespace

// Keeps only addresses: both values must outlive the path and stay where they are.
JsonPath JsonPath::Of(const nlohmann::json& root, const nlohmann::json& node) {
  JsonPath p;
  p.kind_ = Kind::Node;
  p.root_ = &root;
  p.node_ = &node;
  return p;
}

void JsonPath::AppendTo(std::string& out) const {
  // Parents go first, so the text runs from root to leaf.
  if (parent_) parent_->AppendTo(out);
  switch (kind_) {
    case Kind::Text: out += text_; break;
    case Kind::Key: out += '/'; out += JsonPointerEscape(text_); break;
    case Kind::Verbatim: out += '/'; out += text_; break;
    case Kind::Index: out += '/'; out += std::to_string(index_); break;
    case Kind::Node: FindNode(*root_, node_, out); break;
  }
}

std::string JsonPath::str() const {
  std::string out;
  AppendTo(out);
  return out;
}

nlohmann::json PathWriteContext::WriteRef(const Object* object, const Component* component) {
  // No object gives JSON null, an object alone its path string, and a component a two-key object.
  if (!object) return nullptr;
  if (!component) return object->path();
  return {{"object", object->path()}, {"component", component->typeName()}};
}

namespace detail {
glm::quat EulerDegreesToQuat(glm::vec3 d) { return EulerToQuat(d); }
glm::vec3 QuatToEulerDegrees(glm::quat q) { return QuatToEuler(q); }
}  // namespace detail

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void FieldTraits<Color>::Read(Color& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each step takes one digit pair: for "#FF8000", i = 2 reads "80" into c[1] as 128 / 255.
      // With six digits, alpha stays 1.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) ok = false;
        else c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) return void(v = {c[0], c[1], c[2], c[3]});
    }
    return ctx.Error(p, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  float f[4] = {1, 1, 1, 1};
  if (!detail::ReadFloatArray(j, f, 3, 4)) return ctx.Error(p, "expected a colour [r, g, b(, a)]");
  v = {f[0], f[1], f[2], f[3]};
}

// Keys missing from the JSON leave their fields as they were. A bad key is reported and the loop
// goes on, so fields already read stay changed.
void ReadStruct(void* self, const TypeInfo& type, const nlohmann::json& j, ReadContext& ctx,
                const JsonPath& p) {
  if (!j.is_object()) return ctx.Error(p, "expected an object of " + type.name);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = type.FindField(it.key());
    const JsonPath ptr = p.Verbatim(it.key());
    if (!f) ctx.Error(ptr, "unknown field \"" + it.key() + "\" of " + type.name);
    else if (!f->serialized || !f->read) ctx.Error(ptr, "field \"" + it.key() + "\" is run-time state");
    else f->read(self, it.value(), ctx, ptr);
  }
}

nlohmann::json WriteStruct(const void* self, const TypeInfo& type, WriteContext& ctx) {
  // Starts as an object, so a type without fields gives {} rather than null, which ReadStruct
  // would refuse.
  nlohmann::json o = nlohmann::json::object();
  for (auto& f : type.fields)
    if (f.write) o[f.name] = f.write(self, ctx);
  return o;
}

}  // namespace eng
