// Readable (demangled) names of run-time types, for messages.
#pragma once

#include <string>
#include <typeinfo>

namespace Core {

std::string typeName(const std::type_info& type);

} // namespace Core
