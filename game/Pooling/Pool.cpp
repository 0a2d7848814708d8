/*
 * Supplies the readable type and template names that the pools and their manager put into log
 * lines and container names.
 */
#include "Pooling/Pool.h"

#include "engine/core/registry.h"
#include "engine/core/type_name.h"

namespace PoolSystem::detail {

std::string ClassName(const std::type_info& type) {
  if (type == typeid(eng::Object)) return "Object";
  if (const eng::TypeInfo* t = eng::Registry::Get().Of(type)) return t->name;
  return eng::UnqualifiedName(type);
}

std::string TemplateName(const eng::Template& tmpl) {
  const eng::Template* t = &tmpl;
  std::shared_ptr<eng::Template> nested;
  eng::Engine* engine = eng::Engine::TryGet();
  // Follows nested templates until one has a string name; the bound of 17 documents ends a chain
  // that refers back to itself.
  for (int depth = 0; depth <= 16; ++depth) {
    const nlohmann::json& root = t->doc().root;
    if (auto it = root.find("name"); it != root.end() && it->is_string()) return it->get<std::string>();
    auto it = root.find("template");
    if (!engine || it == root.end() || !it->is_string()) break;
    std::vector<std::string> ignored;
    // `nested` keeps the loaded template alive while `t` points into it.
    nested = engine->assets().Load<eng::Template>(it->get<std::string>(), &ignored);
    if (!nested) break;
    t = nested.get();
  }
  return "Object";
}

}  // namespace PoolSystem::detail
