/*
 * Turns the device record into JSON text and back. Writing joins fixed member names with number
 * and boolean text by hand; reading parses the text with nlohmann::json, then copies each member
 * through one template that picks its checks by field type. Failures in both the JSON and the
 * members end as std::runtime_error, so a caller has one type to catch. The two directions must
 * stay in step: a member name changed on one side only would silently read back as zero.
 */
#include "device/DeviceData.h"

#include "engine/core/Math.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace game {
namespace {
// Shortest text that reads back to this float: 0.1f gives "0.1", not the long digits of its double
// value. A non-finite value is stored as 0 and so does not round-trip.
std::string FloatText(float value) {
    if (!std::isfinite(value)) return "0";  // JSON has no such numbers
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (text == "-0") return "-0.0";  // an integer -0 would lose its sign
    // The shortest float form reads back exactly as a float; readers that go through a double
    // almost always agree, and where they would not, the double's own form is exact.
    double parsed = 0;
    // Takes the same path as a reader that parses a double and then narrows it, to see whether
    // rounding twice lands on another float.
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (static_cast<float>(parsed) != value) {
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr;
        text.assign(buffer, end);
    }
    return text;
}

[[noreturn]] void OutOfRange(const char* name) {
    throw std::runtime_error(std::string(name) + " is out of range");
}

// An integer member within T's range; an integral JSON float is taken as that integer.
template <class T>
T ReadInteger(const nlohmann::json& value, const char* name) {
    // Must come before the signed test: is_number_integer is also true for unsigned values, and
    // one above the int64 maximum would wrap in the signed read. For an int32 field, 3000000000
    // stops here.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) OutOfRange(name);
        return static_cast<T>(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) OutOfRange(name);
        return static_cast<T>(i);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::floor(d) != d)
            throw std::runtime_error(std::string(name) + " is not an integer");
        // The range is [min, -min): both bounds are powers of two, exact as doubles.
        const double lowest = static_cast<double>(std::numeric_limits<T>::min());
        // Comparing with max() would not do for int64: as a double it rounds up to 2^63, so
        // 9223372036854775808.0 would pass and the cast would be undefined.
        if (d < lowest || d >= -lowest) OutOfRange(name);
        return static_cast<T>(d);
    }
    throw std::runtime_error(std::string(name) + " is not a number");
}

template <class T>
void Read(const nlohmann::json& object, const char* name, T& field) {
    auto it = object.find(name);
    // An explicit null counts as absent, so the field keeps its default.
    if (it == object.end() || it->is_null()) return;
    // bool needs its own branch ahead of the integers; 0 and 1 are refused here.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw std::runtime_error(std::string(name) + " is not true or false");
        field = it->template get<bool>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!it->is_number()) throw std::runtime_error(std::string(name) + " is not a number");
        const auto value = engine::ToFiniteFloat(it->template get<double>());
        if (!value) OutOfRange(name);
        field = *value;
    } else {
        field = ReadInteger<T>(*it, name);
    }
}
}  // namespace

// Built by hand because nlohmann::json sorts object members by name by default, which would lose
// the field order. Nothing needs escaping, as only fixed names, numbers and booleans are written.
std::string ToStoredForm(const DeviceData& data) {
    std::string text;
    text.reserve(200);
    text += "{\"SessionNumber\":" + std::to_string(data.SessionNumber);
    text += ",\"IsCompleted\":" + std::string(data.IsCompleted ? "true" : "false");
    text += ",\"SessionDuration\":" + FloatText(data.SessionDuration);
    text += ",\"StartTimeUtc\":" + std::to_string(data.StartTimeUtc);
    text += ",\"EndTimeUtc\":" + std::to_string(data.EndTimeUtc);
    text += ",\"HighScore\":" + std::to_string(data.HighScore);
    text += ",\"CoinsAmount\":" + std::to_string(data.CoinsAmount);
    text += ",\"MergeGameplayFirstSessionInitialized\":" +
            std::string(data.MergeGameplayFirstSessionInitialized ? "true" : "false");
    text += "}";
    return text;
}

DeviceData ParseStoredForm(std::string_view text) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    if (!object.is_object()) throw std::runtime_error("not a JSON object");
    // Filled locally, so a throw at a late member discards the earlier ones and the caller never
    // sees half a record.
    DeviceData data;
    Read(object, "SessionNumber", data.SessionNumber);
    Read(object, "IsCompleted", data.IsCompleted);
    Read(object, "SessionDuration", data.SessionDuration);
    Read(object, "StartTimeUtc", data.StartTimeUtc);
    Read(object, "EndTimeUtc", data.EndTimeUtc);
    Read(object, "HighScore", data.HighScore);
    Read(object, "CoinsAmount", data.CoinsAmount);
    Read(object, "MergeGameplayFirstSessionInitialized", data.MergeGameplayFirstSessionInitialized);
    return data;
}

}  // namespace game
