/*
 * Reads the proxy's settings from JSON and answers which token belongs to an event name. The rows
 * of the mapping list are turned into a dictionary after each load, and lookups go through that
 * dictionary. The settings asset passes its nested configuration object on and then validates the
 * result.
 */
#include "attribution_proxy/configuration/AttributionConfiguration.h"

#include "attribution_proxy/configuration/AttributionSettings.h"
#include "engine/log/DebugLog.h"

namespace qmodules::attribution_proxy {

using engine::assets::ReadField;

// The output is cleared first, so a failed lookup leaves it empty. True means only that a row
// exists: its Android token may still be empty, and the caller has to check that.
bool AttributionConfiguration::TryGetEventToken(const std::string& eventName, std::string& eventToken) {
    eventToken.clear();
    if (!eventTokenMappings) return false;
    if (!_eventTokenMappingsDict) InitializeEventTokenDictionary();
    auto it = _eventTokenMappingsDict->find(eventName);
    if (it == _eventTokenMappingsDict->end()) return false;
    eventToken = it->second.AndroidToken();
    return true;
}

void AttributionConfiguration::InitializeEventTokenDictionary() {
    _eventTokenMappingsDict.emplace();
    if (!eventTokenMappings) return;
    for (const auto& row : *eventTokenMappings) {
        // Rows without a name are skipped, and a later row replaces an earlier one of the same
        // name: TWICE with "first" and then "second" yields "second".
        if (!row.EventName().empty()) (*_eventTokenMappingsDict)[row.EventName()] = row;
    }
}

void AttributionConfiguration::Deserialize(const nlohmann::json& fields) {
    ReadField(fields, "iosAppToken", iosAppToken);
    ReadField(fields, "androidAppToken", androidAppToken);
    ReadField(fields, "isSendingInBackgroundEnabled", isSendingInBackgroundEnabled);
    ReadField(fields, "isCostDataInAttributionEnabled", isCostDataInAttributionEnabled);
    ReadField(fields, "attConsentWaitingInterval", attConsentWaitingInterval);
    ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
    // A missing key keeps the current list, null removes it, and an array replaces it.
    if (auto it = fields.find("urlStrategyDomains"); it != fields.end()) {
        if (it->is_null()) {
            urlStrategyDomains.reset();
        } else {
            urlStrategyDomains = it->get<std::vector<std::string>>();
        }
    }
    ReadField(fields, "urlStrategySubdomains", urlStrategySubdomains);
    ReadField(fields, "urlStrategyDataResidency", urlStrategyDataResidency);
    if (auto it = fields.find("eventTokenMappings"); it != fields.end()) {
        if (it->is_null()) {
            eventTokenMappings.reset();
        } else {
            std::vector<EventTokenMapping> rows;
            for (const auto& row : *it) {
                EventTokenMapping mapping;
                ReadField(row, "eventName", mapping.eventName);
                ReadField(row, "androidToken", mapping.androidToken);
                ReadField(row, "iosToken", mapping.iosToken);
                rows.push_back(std::move(mapping));
            }
            eventTokenMappings = std::move(rows);
        }
    }
    // Rebuilt on each load, because a dictionary left from an earlier load would still answer with
    // the old rows.
    InitializeEventTokenDictionary();
}

void AttributionSettings::Deserialize(const nlohmann::json& fields) {
    if (auto it = fields.find("configuration"); it != fields.end() && it->is_object()) {
        configuration.Deserialize(*it);
    }
    // Runs even when the configuration object is missing, so an empty asset is reported too.
    OnValidate();
}

void AttributionSettings::OnValidate() const {
    if (configuration.AndroidAppToken().empty()) engine::log::DebugLog::Error("Android App Token is not set");
}

}  // namespace qmodules::attribution_proxy
