#pragma once
// The attribution proxy's settings: the app tokens, the library's switches and URL strategy, and
// the table from event names to the attribution service's event tokens. Names compare exactly
// (ordinal, case-sensitive); a later row replaces an earlier one of the same name and a row without
// a name is ignored. The iOS tokens are carried and never read.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qmodules::attribution_proxy {

class EventTokenMapping {
  public:
    EventTokenMapping() = default;
    EventTokenMapping(std::string eventName, std::string androidToken, std::string iosToken)
        : eventName(std::move(eventName)),
          androidToken(std::move(androidToken)),
          iosToken(std::move(iosToken)) {}

    std::string eventName;
    std::string androidToken;
    std::string iosToken;

    const std::string& EventName() const { return eventName; }
    const std::string& AndroidToken() const { return androidToken; }
    const std::string& IOSToken() const { return iosToken; }
};

class AttributionConfiguration {
  public:
    std::string iosAppToken;
    std::string androidAppToken;
    bool isSendingInBackgroundEnabled = true;
    bool isCostDataInAttributionEnabled = true;
    int attConsentWaitingInterval = 60;
    bool isLoggingEnabled = false;  // stored, not consulted
    std::optional<std::vector<std::string>> urlStrategyDomains;
    bool urlStrategySubdomains = false;
    bool urlStrategyDataResidency = false;
    // Absent (a null in the settings) means no table at all.
    std::optional<std::vector<EventTokenMapping>> eventTokenMappings = std::vector<EventTokenMapping>();

    const std::string& IOSAppToken() const { return iosAppToken; }
    const std::string& AndroidAppToken() const { return androidAppToken; }
    bool IsSendingInBackgroundEnabled() const { return isSendingInBackgroundEnabled; }
    bool IsCostDataInAttributionEnabled() const { return isCostDataInAttributionEnabled; }
    int AttConsentWaitingInterval() const { return attConsentWaitingInterval; }
    const std::optional<std::vector<std::string>>& UrlStrategyDomains() const { return urlStrategyDomains; }
    bool UrlStrategySubdomains() const { return urlStrategySubdomains; }
    bool UrlStrategyDataResidency() const { return urlStrategyDataResidency; }
    const std::optional<std::vector<EventTokenMapping>>& EventTokenMappings() const {
        return eventTokenMappings;
    }
    // The attribution proxy always logs.
    bool IsLoggingEnabled() const { return true; }

    // True when a row names `eventName`; `eventToken` is then its Android token (possibly empty),
    // else empty. Builds the lookup table on first use.
    bool TryGetEventToken(const std::string& eventName, std::string& eventToken);
    // Rebuilds the lookup table from the rows (done after every Deserialize).
    void InitializeEventTokenDictionary();

    // Reads the serialized fields; absent ones keep their defaults.
    void Deserialize(const nlohmann::json& fields);

  private:
    std::optional<std::map<std::string, EventTokenMapping>> _eventTokenMappingsDict;
};

}  // namespace qmodules::attribution_proxy
