#pragma once
// Composite formatting: "{index[,alignment][:format]}" placeholders with "{{" and "}}" escapes.
// Booleans print True/False, enumerations by name, time points in UTC with custom date formats
// ("yyyy-MM-dd HH:mm:ss"), numbers with the standard formats F, N, D, X, P, E, G and custom ones
// built from '0', '#', '.' and ','.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/EnumName.h"

namespace qmodules::value_logger {

class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FormatArg {
    enum class Kind { Bool, Signed, Unsigned, Float, Double, Text, Time };
    Kind kind = Kind::Text;
    bool b = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string text;
    std::chrono::system_clock::time_point time{};
};

template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = FormatArg::Kind::Bool;
        a.b = value;
    } else if constexpr (std::is_enum_v<U>) {
        a.kind = FormatArg::Kind::Text;
        a.text = engine::EnumToString(value);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = FormatArg::Kind::Signed;
        a.i = value;
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = FormatArg::Kind::Unsigned;
        a.u = value;
    } else if constexpr (std::is_same_v<U, float>) {
        a.kind = FormatArg::Kind::Float;
        a.d = value;
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        a.text = std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<U, std::chrono::system_clock::time_point>) {
        a.kind = FormatArg::Kind::Time;
        a.time = value;
    } else if constexpr (HasToString<U>) {
        a.text = value.ToString();
    } else {
        a.text = fmt::format("{}", value);
    }
    return a;
}

// Appends the formatted text to `out`; throws FormatError for a malformed format or an index
// without an argument (nothing is appended then).
void AppendComposite(std::string& out, std::string_view format, const std::vector<FormatArg>& args);
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args);

// "yyyy-MM-dd HH:mm:ss"-style custom date format of a UTC time point.
std::string FormatDateTime(std::chrono::system_clock::time_point time, std::string_view format);

}  // namespace qmodules::value_logger
