/*
 * Validates the config server settings, reads them from JSON and gives the server types their
 * names. The list of server options and the selected server are separate fields: validation wants
 * at least one option and an app id for the selection, but does not compare the two.
 */
#include "game_configuration/configuration/QuorvConfigServerSettings.h"

#include <algorithm>
#include <cctype>

namespace qmodules::game_configuration {

std::string_view EnumName(QuorvConfigServerSettings::EServerType type) {
    switch (type) {
        case QuorvConfigServerSettings::EServerType::DEVELOPMENT:
            return "DEVELOPMENT";
        case QuorvConfigServerSettings::EServerType::PRODUCTION:
            return "PRODUCTION";
    }
    // Reached for a value that matches no enumerator, which is possible because Deserialize casts
    // whatever number the JSON holds.
    return "";
}

bool QuorvConfigServerSettings::IsValid(std::vector<std::string>& messages) const {
    messages.clear();
    if (serverOptions.empty()) messages.emplace_back("At least 1 server option has to be set");
    // True for an empty id as well as for one made of whitespace, since all_of holds for an empty
    // range.
    const bool blankAppId = std::all_of(selectedServerAppId.begin(), selectedServerAppId.end(),
                                        [](unsigned char c) { return std::isspace(c); });
    if (blankAppId) messages.emplace_back("the selected server option has to have 'appId' defined");
    return messages.empty();
}

void QuorvConfigServerSettings::Deserialize(const nlohmann::json& fields) {
    using engine::assets::ReadField;
    ReadField(fields, "requestTimeout", requestTimeout);
    ReadField(fields, "maxResponseBytes", maxResponseBytes);
    if (auto it = fields.find("serverOptions"); it != fields.end() && it->is_array()) {
        // The list is replaced, not extended, so reading twice does not duplicate options. A field
        // that is absent or not an array keeps the old list.
        serverOptions.clear();
        for (const auto& o : *it) {
            ConfigServerData data;
            ReadField(o, "serverName", data.serverName);
            ReadField(o, "appId", data.appId);
            // The type is stored as a number, so it is read through an int. Starting from the
            // current value means that value is cast back if the read leaves the int alone.
            int type = static_cast<int>(data.serverType);
            ReadField(o, "serverType", type);
            data.serverType = static_cast<EServerType>(type);
            serverOptions.push_back(std::move(data));
        }
    }
    ReadField(fields, "selectedServerAppId", selectedServerAppId);
    int type = static_cast<int>(selectedServerType);
    ReadField(fields, "selectedServerType", type);
    selectedServerType = static_cast<EServerType>(type);
    ReadField(fields, "selectedIndex", selectedIndex);
    ReadField(fields, "productionServerOrigin", productionServerOrigin);
    ReadField(fields, "developmentServerOrigin", developmentServerOrigin);
    ReadField(fields, "applicationVersion", applicationVersion);
}

}  // namespace qmodules::game_configuration
