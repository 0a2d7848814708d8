#include "engine/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng {

std::string DemangledName(std::type_index type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string UnqualifiedName(std::type_index type) {
  const std::string full = DemangledName(type);
  // Only the outer name's qualifiers go: a "::" inside the template arguments belongs to them.
  const size_t colon = full.substr(0, full.find('<')).rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace eng
