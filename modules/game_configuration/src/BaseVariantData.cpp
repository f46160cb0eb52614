/*
 * Turns the JSON text of the variant list into data, entry by entry in the text's order, and
 * throws ConfigReadError when the list has the wrong shape.
 */
#include "game_configuration/data/BaseVariantData.h"

#include "game_configuration/data/ConfigJson.h"

namespace qmodules::game_configuration {

BaseVariantData BaseVariantData::FromJson(std::string_view text) {
    nlohmann::json json = json_mapping::ParseObject(text);
    BaseVariantData data;
    const nlohmann::json* variants = json_mapping::Member(json, "Variants");
    // A missing "Variants" member is no error and gives an empty list; one that is present must be
    // an array.
    if (!variants) return data;
    if (!variants->is_array()) throw ConfigReadError("\"Variants\" is not an array");
    for (const auto& entry : *variants) {
        if (!entry.is_object()) throw ConfigReadError("\"Variants\" holds a non-object entry");
        BaseVariant v;
        json_mapping::Read(entry, "variant", v.variant);
        json_mapping::Read(entry, "weight", v.weight);
        data.Variants.push_back(std::move(v));
    }
    return data;
}

}  // namespace qmodules::game_configuration
