#pragma once
// Printed names of C++ types: the short class name without namespace, as messages print it.
#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledName(const std::type_info& type);
// "game::MainMenuState" -> "MainMenuState"; template arguments are kept.
std::string ShortName(const std::type_info& type);

template <class T>
std::string ShortTypeName() {
    return ShortName(typeid(T));
}
template <class T>
std::string FullTypeName() {
    return DemangledName(typeid(T));
}

}  // namespace engine
