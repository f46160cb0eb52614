#pragma once
// The JSON mapping of a tracker's data class: one member per listed field, in the listed order,
// named exactly as the field. A data class lists its public fields in a static function:
//
//     struct SessionUserPropertiesData {
//         std::int32_t session = 0;
//         float timeSpentInGame = 0;
//         static auto JsonFields() {
//             return std::make_tuple(JsonField("session", &SessionUserPropertiesData::session),
//                                    JsonField("timeSpentInGame",
//                                    &SessionUserPropertiesData::timeSpentInGame));
//         }
//     };
//
// Field types: bool, std::int32_t, std::int64_t, float, double, std::string and std::optional of
// any of them (null when empty). Writing leaves out a number that is not finite, since it could not
// be read back. Reading is all or nothing: a member of the wrong kind or out of the field's range
// throws std::invalid_argument and leaves the data as it was; missing members keep their values,
// unknown ones are ignored.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace qmodules::user_properties {

template <class Owner, class Member>
struct JsonFieldRef {
    const char* name;
    Member Owner::*member;
};

template <class Owner, class Member>
constexpr JsonFieldRef<Owner, Member> JsonField(const char* name, Member Owner::*member) {
    return {name, member};
}

template <class T>
concept JsonRecord = requires {
    T::JsonFields();
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A float as the shortest decimal that reads back as the same float (0.1f is written 0.1).
double ShortestFloat(float value);

template <class T>
bool WriteValue(nlohmann::ordered_json& out, const char* name, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (!value) {
            out[name] = nullptr;
            return true;
        }
        return WriteValue(out, name, *value);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!std::isfinite(value)) return false;
        out[name] = ShortestFloat(value);
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(value)) return false;
        out[name] = value;
        return true;
    } else {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                          std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>,
                      "unsupported tracker data field type");
        out[name] = value;
        return true;
    }
}

[[noreturn]] void ThrowKind(const char* name, const char* expected);

template <class T>
void ReadValue(const nlohmann::json& member, const char* name, T& out) {
    if constexpr (IsOptional<T>::value) {
        if (member.is_null()) {
            out.reset();
            return;
        }
        typename T::value_type value{};
        ReadValue(member, name, value);
        out = std::move(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!member.is_boolean()) ThrowKind(name, "true or false");
        out = member.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!member.is_string()) ThrowKind(name, "a string");
        out = member.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(std::is_signed_v<T>, "unsupported tracker data field type");
        // Integers, also written as an integral float (3.0), within the field's range.
        if (member.is_number_unsigned()) {
            const auto v = member.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                ThrowKind(name, "an integer in range");
            out = static_cast<T>(v);
        } else if (member.is_number_integer()) {
            const auto v = member.get<std::int64_t>();
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
                ThrowKind(name, "an integer in range");
            out = static_cast<T>(v);
        } else if (member.is_number_float()) {
            const double v = member.get<double>();
            // The bounds are powers of two, exact as doubles; the upper one is excluded.
            const double low = static_cast<double>(std::numeric_limits<T>::min());
            const double high = -low;
            if (!(v >= low && v < high) || std::trunc(v) != v) ThrowKind(name, "an integer in range");
            out = static_cast<T>(v);
        } else {
            ThrowKind(name, "an integer");
        }
    } else {
        static_assert(std::is_floating_point_v<T>, "unsupported tracker data field type");
        if (!member.is_number()) ThrowKind(name, "a number");
        const double v = member.get<double>();
        if (std::is_same_v<T, float> && std::fabs(v) > std::numeric_limits<float>::max())
            ThrowKind(name, "a number in range");
        out = static_cast<T>(v);
    }
}

}  // namespace detail

// Compact single-line JSON of `data`; the names of fields left out (not finite) go to `leftOut`.
template <JsonRecord T>
std::string WriteJsonFields(const T& data, std::vector<std::string>* leftOut = nullptr) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const bool written = detail::WriteValue(out, field.name, data.*(field.member));
                    if (!written && leftOut) leftOut->emplace_back(field.name);
                }(),
                ...);
        },
        T::JsonFields());
    return out.dump();
}

// Overwrites the fields of `data` from `json` (see above).
template <JsonRecord T>
void ReadJsonFields(std::string_view json, T& data) {
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded()) throw std::invalid_argument("the text is not JSON");
    if (!parsed.is_object()) throw std::invalid_argument("the JSON is not an object");
    T copy = data;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    auto it = parsed.find(field.name);
                    if (it != parsed.end()) detail::ReadValue(*it, field.name, copy.*(field.member));
                }(),
                ...);
        },
        T::JsonFields());
    data = std::move(copy);
}

}  // namespace qmodules::user_properties
