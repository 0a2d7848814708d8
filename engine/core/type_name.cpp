#include "engine/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace eng {

namespace {

// A plain class's mangled name, at namespace level or nested ("5Plain", "N6GameUI9MainPanelE"),
// read directly into "GameUI::MainPanel". The full demangler is a large piece of code that the
// browser compiles the first time it runs, inside the frame that first names a panel or a pool;
// anything else (templates, the standard library's abbreviations, anonymous namespaces, local
// classes) is left to it.
bool ReadPlainName(const char* p, std::string& out) {
  auto identifier = [&](bool first) {
    if (*p < '1' || *p > '9') return false;
    size_t length = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      if ((length = length * 10 + static_cast<size_t>(*p - '0')) > 1024) return false;
    for (size_t i = 0; i < length; ++i) {
      const char c = p[i];  // a NUL ends the name before `length`: not an identifier character
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    if (std::string_view(p, length).starts_with("_GLOBAL__N")) return false;
    if (!first) out += "::";
    out.append(p, length);
    p += length;
    return true;
  };
  if (*p != 'N') return identifier(true) && *p == '\0';
  ++p;
  bool first = true;
  for (; *p != 'E'; first = false)
    if (!identifier(first)) return false;
  return !first && *++p == '\0';
}

}  // namespace

std::string DemangledName(std::type_index type) {
  if (std::string plain; ReadPlainName(type.name(), plain)) return plain;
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
