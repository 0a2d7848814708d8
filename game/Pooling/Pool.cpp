#include "Pooling/Pool.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/registry.h"

namespace PoolSystem::detail {

std::string ClassName(const std::type_info& type) {
  if (type == typeid(eng::Object)) return "Object";
  if (const eng::TypeInfo* t = eng::Registry::Get().Of(type)) return t->name;
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && d ? d : type.name();
  std::free(d);
  size_t angle = full.find('<');
  std::string head = angle == std::string::npos ? full : full.substr(0, angle);
  size_t colon = head.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string TemplateName(const eng::Template& tmpl) {
  const eng::Template* t = &tmpl;
  std::shared_ptr<eng::Template> nested;
  eng::Engine* engine = eng::Engine::TryGet();
  for (int depth = 0; depth <= 16; ++depth) {
    const nlohmann::json& root = t->doc().root;
    if (auto it = root.find("name"); it != root.end() && it->is_string()) return it->get<std::string>();
    auto it = root.find("template");
    if (!engine || it == root.end() || !it->is_string()) break;
    std::vector<std::string> ignored;
    nested = engine->assets().Load<eng::Template>(it->get<std::string>(), &ignored);
    if (!nested) break;
    t = nested.get();
  }
  return "Object";
}

}  // namespace PoolSystem::detail
