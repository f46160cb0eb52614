/*
 * Turns runtime type information into readable names for messages, first demangling and then
 * dropping the enclosing scopes.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

// The demangler allocates with malloc, hence std::free. If it fails, the raw name is returned.
std::string DemangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// "game::Pool<game::Ball>" gives "Pool<game::Ball>"; a name without scopes comes back whole.
std::string ShortName(const std::type_info& type) {
    std::string full = DemangledName(type);
    // Cut at the last "::" that is not inside template arguments.
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

}  // namespace engine
