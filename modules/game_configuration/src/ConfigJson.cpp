/*
 * Parses a text into a JSON object and copies its members into typed fields, with strict type
 * checks. Each Read looks its member up through Member and leaves the field's current value,
 * usually its default, when there is none. A failed check throws before the field is assigned, but
 * fields read earlier keep their new values, so a caller must drop the object being filled.
 */
#include "game_configuration/data/ConfigJson.h"

#include "engine/core/Math.h"

#include <cmath>
#include <limits>

namespace qmodules::game_configuration {
namespace json_mapping {
namespace {

[[noreturn]] void WrongType(const char* name, const char* expected) {
    throw ConfigReadError(std::string("\"") + name + "\" is not " + expected);
}

int ToInt(const nlohmann::json& v, const char* name) {
    if (v.is_number_integer()) {
        // The library also counts unsigned numbers as integers. They are compared as unsigned,
        // since a value above the int64 range would wrap to a negative one below.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                WrongType(name, "a 32-bit integer");
            return static_cast<int>(u);
        }
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            WrongType(name, "a 32-bit integer");
        }
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // A whole number written as a float is accepted: 3.0 or 1e3 passes, 3.5 does not. The
        // range test must precede the cast, which is undefined for values that int cannot hold.
        if (std::floor(d) == d && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max()) {
            return static_cast<int>(d);
        }
    }
    WrongType(name, "a 32-bit integer");
}

}  // namespace

// The pointer refers into `object`, so it is valid only while that JSON value lives unchanged.
const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void Read(const nlohmann::json& object, const char* name, int& out) {
    if (const auto* v = Member(object, name)) out = ToInt(*v, name);
}

void Read(const nlohmann::json& object, const char* name, float& out) {
    if (const auto* v = Member(object, name)) {
        if (!v->is_number()) WrongType(name, "a number");
        // A number beyond float's range would turn into infinity: refused like any malformed member.
        const auto value = engine::ToFiniteFloat(v->get<double>());
        if (!value) WrongType(name, "a finite 32-bit number");
        out = *value;
    }
}

void Read(const nlohmann::json& object, const char* name, bool& out) {
    if (const auto* v = Member(object, name)) {
        if (!v->is_boolean()) WrongType(name, "true or false");
        out = v->get<bool>();
    }
}

void Read(const nlohmann::json& object, const char* name, std::string& out) {
    if (const auto* v = Member(object, name)) {
        if (!v->is_string()) WrongType(name, "a string");
        out = v->get<std::string>();
    }
}

void Read(const nlohmann::json& object, const char* name, std::vector<int>& out) {
    if (const auto* v = Member(object, name)) {
        if (!v->is_array()) WrongType(name, "an array of integers");
        // Collected aside, so a bad element leaves `out` untouched. A null element is refused,
        // unlike a null member; an empty array empties the field.
        std::vector<int> values;
        values.reserve(v->size());
        for (const auto& e : *v) values.push_back(ToInt(e, name));
        out = std::move(values);
    }
}

nlohmann::json ParseObject(std::string_view text) {
    // Without exceptions the parser returns a discarded value for bad syntax, so callers have only
    // ConfigReadError to catch for it.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) throw ConfigReadError("the text is not valid JSON");
    if (!json.is_object()) throw ConfigReadError("the text is not a JSON object");
    return json;
}

}  // namespace json_mapping
}  // namespace qmodules::game_configuration
