#pragma once
// The app-analytics proxy's settings. The proxy always logs: IsLoggingEnabled reads true whatever
// is stored.
#include <nlohmann/json.hpp>

namespace qmodules::app_analytics_proxy {

class AppAnalyticsConfiguration {
  public:
    bool isLoggingEnabled = false;
    bool isAnalyticsCollectionEnabled = true;

    bool IsLoggingEnabled() const { return true; }
    bool IsAnalyticsCollectionEnabled() const { return isAnalyticsCollectionEnabled; }

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::app_analytics_proxy
