#pragma once
#include <typeinfo>

namespace eng {
struct TypeInfo;
// The registered type of a C++ class, or null when it was never registered.
const TypeInfo* LookupTypeInfo(const std::type_info& t);
}  // namespace eng
