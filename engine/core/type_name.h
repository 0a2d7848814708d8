#pragma once
// C++ type names as people read them, for messages, object names and default ids. One place
// turns the compiler's mangled names into text, so every caller names a type the same way.
#include <string>
#include <typeindex>

namespace eng {

// The type as written in source ("GameUI::MainPanel"); the compiler's own name when it cannot be
// demangled. Takes a std::type_info too.
std::string DemangledName(std::type_index type);

// The demangled name without the namespaces of the outer name: "GameUI::MainPanel" ->
// "MainPanel", "Pool::Pool<Game::Coin>" -> "Pool<Game::Coin>" (template arguments stay as they are).
std::string UnqualifiedName(std::type_index type);

}  // namespace eng
