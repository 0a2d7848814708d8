#pragma once
// Materials: how a surface looks. A material is a record of named properties of three kinds
// (colour, float, texture) and a shading model. Every material has the colour "_Color" as its
// first property (white unless set). The lit shading reads:
//   _Color          base colour (its alpha below 1 makes the surface see-through)
//   _MainTex        texture multiplied into the base colour (white when unset)
//   _EmissionColor  light given off regardless of lighting (black when unset)
//   _Glossiness     0..1, strength and tightness of the highlight (0 when unset)
//   _Faceted        1 gives every triangle one flat shade, the low-poly look (0 when unset)
// Other names are kept and may be read and tweened by game code; the shading ignores them.
//
// File:
//   {"type": "Material", "shader": "Lit",        // or "Unlit": the base colour alone, no light
//    "doubleSided": false,
//    "properties": {"_Color": "#4CAF50", "_Glossiness": 0.3, "_MainTex": "textures/grid.png",
//                   "_EmissionColor": [0.2, 0.1, 0, 1]}}
// A property's kind follows its JSON value: a number is a float; [r, g, b], [r, g, b, a] or a
// "#RRGGBB"/"#RRGGBBAA" string is a colour; any other string is a texture's asset path; null is
// an empty texture slot.
//
// Materials loaded from files are shared by every renderer that names them. A renderer's
// materials() gives its own copies (instances) so that changes reach that renderer alone.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/render/texture.h"

namespace eng {

enum class MaterialPropertyKind { Color, Float, Texture };

struct MaterialProperty {
  std::string name;
  MaterialPropertyKind kind = MaterialPropertyKind::Color;
  Color color{1, 1, 1, 1};
  float value = 0;
  std::shared_ptr<Texture> texture;
};

// The property table of a material, "_Color" first.
struct MaterialProperties {
  std::vector<MaterialProperty> list;
};

enum class ShadingModel { Lit, Unlit };

class Material : public Record {
 public:
  static constexpr const char* kColor = "_Color";
  static void Reflect(TypeBuilder<Material>& t);

  Material();
  // A copy with its own properties (textures stay shared). Its name gets " (Instance)".
  std::shared_ptr<Material> Clone() const;

  bool HasProperty(std::string_view name) const;
  // The value of a property; a missing property, or one of another kind, reads as
  // (0, 0, 0, 0), 0 or null.
  Color GetColor(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  // Sets a property, adding it when missing (a property of another kind takes the new kind).
  // Non-finite colours and floats are refused and leave the property as it was.
  void SetColor(std::string_view name, Color c);
  void SetFloat(std::string_view name, float v);
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);

  // Shorthands for "_Color".
  Color color() const { return GetColor(kColor); }
  void SetColor(Color c) { SetColor(kColor, c); }

  const std::vector<MaterialProperty>& properties() const { return properties_.list; }
  // Room for `count` properties, so that setting new ones up to that many allocates nothing.
  void ReserveProperties(size_t count) { properties_.list.reserve(count); }
  // See-through: drawn after opaque surfaces, back to front, blended.
  bool transparent() const { return color().a < 0.999f; }
  // Ensures "_Color" exists and comes first (after loading, or after editing the table).
  void NormalizeProperties();
  void OnValidate() override { NormalizeProperties(); }

  ShadingModel shader = ShadingModel::Lit;
  bool doubleSided = false;

  // The renderer whose private instance this is (none for shared materials).
  HandleId instanceOwner() const { return owner_; }
  void SetInstanceOwner(HandleId owner) { owner_ = owner; }

 private:
  MaterialProperty* Find(std::string_view name);
  const MaterialProperty* Find(std::string_view name) const;
  MaterialProperties properties_;
  HandleId owner_;
};

template <>
struct FieldTraits<MaterialProperties> : FieldTraitsBase<MaterialProperties> {
  static std::string Name() { return "material properties"; }
  static void Read(MaterialProperties& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p);
  static nlohmann::json Write(const MaterialProperties& v, WriteContext& ctx);
};

}  // namespace eng

ENG_ENUM(eng::ShadingModel, {eng::ShadingModel::Lit, "Lit"}, {eng::ShadingModel::Unlit, "Unlit"});
