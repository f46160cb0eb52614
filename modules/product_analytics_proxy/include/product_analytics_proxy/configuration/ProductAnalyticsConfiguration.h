#pragma once
// The product-analytics proxy's settings. The API key is a setting, never logged beyond a short
// prefix. The proxy always logs: IsLoggingEnabled reads true whatever is stored.
#include <nlohmann/json.hpp>
#include <string>

namespace qmodules::product_analytics_proxy {

class ProductAnalyticsConfiguration {
  public:
    std::string apiKey;
    bool isCarrierTracked = true;
    bool isCountryTracked = true;
    bool isLoggingEnabled = false;

    const std::string& ApiKey() const { return apiKey; }
    bool IsCarrierTracked() const { return isCarrierTracked; }
    bool IsCountryTracked() const { return isCountryTracked; }
    bool IsLoggingEnabled() const { return true; }

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::product_analytics_proxy
