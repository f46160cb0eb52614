#pragma once
// The product-analytics service's client library, as the product-analytics proxy and the
// user-properties proxy call it: the library's default client, switched to log, initialised with
// an API key and a user id, given its tracking options; events with or without properties; an
// upload of what is queued; user properties of six kinds and their removal.
//
// A binding implements this over the real library and is installed as the default client at
// composition (DefaultClient::Set). Calls are made on the main thread; a call returns only after
// the library has taken what it needs of its arguments.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "sdk/api/DefaultInstance.h"

namespace sdk::product_analytics {

// Event properties: a JSON object whose members keep their kinds (integers, doubles, strings,
// booleans, null, nested values).
using Properties = nlohmann::ordered_json;
// Tracking options by name ("disableCountry", "disableCarrier"), in the order given.
using TrackingOptions = std::vector<std::pair<std::string, bool>>;

class IProductAnalyticsClient {
  public:
    virtual ~IProductAnalyticsClient() = default;

    virtual void EnableLogging(bool enabled) = 0;
    virtual void Initialize(const std::string& apiKey, const std::string& userId) = 0;
    virtual void SetTrackingOptions(const TrackingOptions& options) = 0;

    virtual void LogEvent(const std::string& eventType, const Properties& eventProperties) = 0;
    virtual void LogEvent(const std::string& eventType) = 0;
    // Sends what is queued.
    virtual void UploadEvents() = 0;

    virtual void SetUserProperty(const std::string& key, bool value) = 0;
    virtual void SetUserProperty(const std::string& key, double value) = 0;
    virtual void SetUserProperty(const std::string& key, float value) = 0;
    virtual void SetUserProperty(const std::string& key, std::int32_t value) = 0;
    virtual void SetUserProperty(const std::string& key, std::int64_t value) = 0;
    virtual void SetUserProperty(const std::string& key, const std::string& value) = 0;
    // Text literals are text, not bool.
    void SetUserProperty(const std::string& key, const char* value) {
        SetUserProperty(key, std::string(value ? value : ""));
    }
    virtual void UnsetUserProperty(const std::string& key) = 0;
};

// The library's default client: null until the composition installs one.
using DefaultClient = api::DefaultInstance<IProductAnalyticsClient>;
inline std::shared_ptr<IProductAnalyticsClient> GetDefaultClient() {
    return DefaultClient::Get();
}
// The default client, or std::logic_error when none is installed.
inline std::shared_ptr<IProductAnalyticsClient> RequireDefaultClient() {
    return DefaultClient::Require("the product-analytics library");
}

}  // namespace sdk::product_analytics
