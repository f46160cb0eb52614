#pragma once
// The base of every configuration row. A row is read from one JSON object (members that name no
// field are ignored, absent members leave their field as it is) and, after every read, rebuilds its
// field dictionary, the source of TryGetValue. Rows are not copyable: their dictionary refers to
// their own members. Main thread only.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "game_configuration/data/FieldValue.h"

namespace qmodules::game_configuration {

class ABaseConfigClass {
  public:
    std::string id;

    ABaseConfigClass() = default;
    ABaseConfigClass(const ABaseConfigClass&) = delete;
    ABaseConfigClass& operator=(const ABaseConfigClass&) = delete;
    virtual ~ABaseConfigClass() = default;

    // Serialisation hooks of the JSON mapping.
    virtual void OnBeforeSerialize() {}
    virtual void OnAfterRead() { OnAfterDeserialize(); }

    // Reads "id" and the row's own members from `json` (an object), then runs the after-read hook.
    // Throws ConfigReadError for a member of the wrong type.
    void Read(const nlohmann::json& json);

    // The field `fieldName` of this row: true with its value when the dictionary has it; false with
    // T's default when not (the id is never in it). Throws InvalidCastException when the stored
    // value is not a T.
    template <class T>
    bool TryGetValue(std::string_view fieldName, T& value) const {
        auto it = dict.find(fieldName);
        if (it == dict.end()) {
            value = T{};
            return false;
        }
        value = it->second.template As<T>();
        return true;
    }

  protected:
    // Reads the row class's own members (not "id").
    virtual void ReadFields(const nlohmann::json& json) = 0;
    // Fills `dict` with one entry per field of the row class, in field order.
    virtual void OnAfterDeserialize() = 0;

    std::map<std::string, FieldValue, std::less<>> dict;
};

}  // namespace qmodules::game_configuration
