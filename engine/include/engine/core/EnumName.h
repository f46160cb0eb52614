#pragma once
// An enumeration prints by name when it has, beside it, a function `std::string_view EnumName(E)`
// found by argument-dependent lookup (empty for a value that has no name).
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumName(e) } -> std::convertible_to<std::string_view>;
};

template <class E>
requires std::is_enum_v<E> std::string EnumToString(E value) {
    if constexpr (NamedEnum<E>) {
        return std::string(EnumName(value));
    } else {
        return std::to_string(static_cast<std::underlying_type_t<E>>(value));
    }
}

}  // namespace engine
