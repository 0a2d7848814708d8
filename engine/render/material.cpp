/*
 * Keeps a material's properties in one flat list that is searched by name, and converts that list
 * to and from a JSON object. The getters and setters go through Find, and a property's kind
 * decides which of its value members counts. NormalizeProperties restores the rule that "_Color"
 * exists and stands first; it runs on construction and from OnValidate, since reading replaces the
 * whole list without regard to that rule.
 */
#include "engine/render/material.h"

#include <cmath>

#include "engine/data/json.h"

namespace eng {

static bool FiniteColor(const Color& c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

void Material::Reflect(TypeBuilder<Material>& t) {
  t.Menu("Rendering/Material").AssetName("Material");
  t.Field("shader", &Material::shader);
  t.Field("doubleSided", &Material::doubleSided);
  t.Field("properties", &Material::properties_);
}

Material::Material() {
  NormalizeProperties();
}

// The copy constructor duplicates the property list but only the pointers to textures. The owner
// is cleared because the copy does not yet belong to the renderer that owned the source.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  m->SetIdentity(type(), name() + " (Instance)");
  m->owner_ = {};
  return m;
}

// A linear search that returns the first match. The pointer goes stale as soon as the list grows
// or is reordered, so use it before adding a property.
MaterialProperty* Material::Find(std::string_view name) {
  for (auto& p : properties_.list)
    if (p.name == name) return &p;
  return nullptr;
}
const MaterialProperty* Material::Find(std::string_view name) const {
  for (auto& p : properties_.list)
    if (p.name == name) return &p;
  return nullptr;
}

bool Material::HasProperty(std::string_view name) const {
  return Find(name) != nullptr;
}

Color Material::GetColor(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  // The kind is checked because the other members may hold leftovers: after SetColor and then
  // SetFloat on one name, the old colour is still stored but reads as (0, 0, 0, 0).
  return p && p->kind == MaterialPropertyKind::Color ? p->color : Color{0, 0, 0, 0};
}

float Material::GetFloat(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  return p && p->kind == MaterialPropertyKind::Float ? p->value : 0.f;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  const MaterialProperty* p = Find(name);
  return p && p->kind == MaterialPropertyKind::Texture ? p->texture : nullptr;
}

void Material::SetColor(std::string_view name, Color c) {
  if (!FiniteColor(c)) return;
  MaterialProperty* p = Find(name);
  if (!p) {
    properties_.list.push_back({std::string(name), MaterialPropertyKind::Color, c, 0, nullptr});
    return;
  }
  p->kind = MaterialPropertyKind::Color;
  p->color = c;
  // Drops this material's share in a texture the property held under its former kind.
  p->texture.reset();
}

void Material::SetFloat(std::string_view name, float v) {
  if (!std::isfinite(v)) return;
  MaterialProperty* p = Find(name);
  if (!p) {
    properties_.list.push_back({std::string(name), MaterialPropertyKind::Float, {}, v, nullptr});
    return;
  }
  p->kind = MaterialPropertyKind::Float;
  p->value = v;
  p->texture.reset();
}

// A null texture is accepted and leaves an empty slot, so HasProperty is still true while
// GetTexture gives null.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  MaterialProperty* p = Find(name);
  if (!p) {
    properties_.list.push_back({std::string(name), MaterialPropertyKind::Texture, {}, 0, std::move(texture)});
    return;
  }
  p->kind = MaterialPropertyKind::Texture;
  p->texture = std::move(texture);
}

void Material::NormalizeProperties() {
  auto& l = properties_.list;
  for (size_t i = 0; i < l.size(); ++i) {
    if (l[i].name != kColor) continue;
    // Moving the entry out before erasing keeps its value, and the others keep their order: _A,
    // _B, _Color becomes _Color, _A, _B.
    if (i != 0) {
      MaterialProperty c = std::move(l[i]);
      l.erase(l.begin() + static_cast<long>(i));
      l.insert(l.begin(), std::move(c));
    }
    return;
  }
  l.insert(l.begin(), {kColor, MaterialPropertyKind::Color, {1, 1, 1, 1}, 0, nullptr});
}

void FieldTraits<MaterialProperties>::Read(MaterialProperties& v, const nlohmann::json& j, ReadContext& ctx,
                                           const JsonPath& p) {
  // A value of the wrong type leaves the existing list untouched, as the clear comes after this
  // check.
  if (!j.is_object()) return ctx.Error(p, "expected an object of properties {\"_Color\": ..., ...}");
  v.list.clear();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const JsonPath ptr = p.Key(it.key());
    const nlohmann::json& x = it.value();
    MaterialProperty prop;
    prop.name = it.key();
    if (it.key().empty()) {
      ctx.Error(ptr, "a property needs a name");
      continue;
    }
    if (x.is_number()) {
      prop.kind = MaterialPropertyKind::Float;
      // Read after the kind is chosen; the property is added below whatever the nested reader
      // reports.
      FieldTraits<float>::Read(prop.value, x, ctx, ptr);
    } else if (x.is_array() ||
               (x.is_string() && !x.get_ref<const std::string&>().empty() && x.get_ref<const std::string&>()[0] == '#')) {
      prop.kind = MaterialPropertyKind::Color;
      FieldTraits<Color>::Read(prop.color, x, ctx, ptr);
    } else if (x.is_string() || x.is_null()) {
      prop.kind = MaterialPropertyKind::Texture;
      if (x.is_string()) {
        if (!ctx.assets()) {
          ctx.Error(ptr, "textures cannot be referenced here");
        } else {
          std::vector<std::string> errors;
          prop.texture = ctx.assets()->Load<Texture>(x.get_ref<const std::string&>(), &errors);
          // A failed load is reported, yet the property is still added with a null texture, so the
          // slot keeps its name and kind.
          if (!prop.texture)
            ctx.Error(ptr, "cannot load texture \"" + x.get<std::string>() + "\"" +
                               (errors.empty() ? std::string() : ": " + errors.front()));
        }
      }
    } else {
      ctx.Error(ptr, "expected a number, a colour or a texture path, found " + detail::TypeOfJson(x));
      continue;
    }
    v.list.push_back(std::move(prop));
  }
}

nlohmann::json FieldTraits<MaterialProperties>::Write(const MaterialProperties& v, WriteContext& ctx) {
  nlohmann::json o = nlohmann::json::object();
  for (auto& p : v.list) {
    switch (p.kind) {
      case MaterialPropertyKind::Color:
        o[p.name] = FieldTraits<Color>::Write(p.color, ctx);
        break;
      case MaterialPropertyKind::Float:
        o[p.name] = detail::FloatJson(p.value);
        break;
      case MaterialPropertyKind::Texture:
        // An empty slot is written as null rather than left out, because Read turns null back into
        // a property of the Texture kind.
        o[p.name] = p.texture ? nlohmann::json(p.texture->assetPath()) : nlohmann::json(nullptr);
        break;
    }
  }
  return o;
}

}  // namespace eng
