#pragma once
// The JSON mapping of configuration texts: members are mapped to fields by name, a member is
// assigned only when present (null counts as absent), members that name no field are ignored. A
// member of the wrong type fails the whole read with ConfigReadError, so a text is either read as a
// whole or refused.
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qmodules::game_configuration {

class ConfigReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace json_mapping {

// The member `name` of `object`, or null when absent or null.
const nlohmann::json* Member(const nlohmann::json& object, const char* name);

void Read(const nlohmann::json& object, const char* name, int& out);
void Read(const nlohmann::json& object, const char* name, float& out);
void Read(const nlohmann::json& object, const char* name, bool& out);
void Read(const nlohmann::json& object, const char* name, std::string& out);
void Read(const nlohmann::json& object, const char* name, std::vector<int>& out);

template <class E>
requires std::is_enum_v<E>
void Read(const nlohmann::json& object, const char* name, E& out) {
    int raw = static_cast<int>(out);
    Read(object, name, raw);
    out = static_cast<E>(raw);  // a number outside the enumeration stays that number
}

// Reads the array member `name` into `table`, one new row per element, in array order.
template <class Row>
void ReadTable(const nlohmann::json& object, const char* name, std::vector<std::shared_ptr<Row>>& table) {
    const nlohmann::json* array = Member(object, name);
    if (!array) return;
    if (!array->is_array()) throw ConfigReadError(std::string("\"") + name + "\" is not an array");
    table.clear();
    for (const auto& element : *array) {
        if (!element.is_object())
            throw ConfigReadError(std::string("\"") + name + "\" holds a non-object row");
        auto row = std::make_shared<Row>();
        row->Read(element);
        table.push_back(std::move(row));
    }
}

// Parses `text` as one JSON object; throws ConfigReadError when it is not.
nlohmann::json ParseObject(std::string_view text);

}  // namespace json_mapping
}  // namespace qmodules::game_configuration
