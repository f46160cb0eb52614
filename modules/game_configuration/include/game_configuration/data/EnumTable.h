#pragma once
// Name tables of configuration enumerations: every value with its name, in declaration order. The
// generated enumerations print and parse through these.
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace qmodules::game_configuration {

template <class E, std::size_t N>
using EnumTable = std::array<std::pair<E, std::string_view>, N>;

// The name of `value`; empty for a number that is no member.
template <class E, std::size_t N>
constexpr std::string_view NameInTable(const EnumTable<E, N>& table, E value) {
    for (const auto& [v, n] : table) {
        if (v == value) return n;
    }
    return {};
}

// The value named `name` (exact comparison); false when no member has it.
template <class E, std::size_t N>
constexpr bool ParseInTable(const EnumTable<E, N>& table, std::string_view name, E& value) {
    for (const auto& [v, n] : table) {
        if (n == name) {
            value = v;
            return true;
        }
    }
    return false;
}

}  // namespace qmodules::game_configuration
