#pragma once
// ProductAnalyticsUserPropertiesProxy: hands user properties to the product-analytics library's
// default client, each set with its own type and each removal as an unset. It holds no state and
// validates nothing; the library's errors reach the caller, as does std::logic_error when no default
// client is installed. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "user_properties/api/IUserPropertiesProxy.h"

namespace qmodules::product_analytics_user_properties {

class ProductAnalyticsUserPropertiesProxy final : public user_properties::IUserPropertiesProxy {
  public:
    using IUserPropertiesProxy::SetUserProperty;

    void SetUserProperty(const std::string& key, bool value) override;
    void SetUserProperty(const std::string& key, double value) override;
    void SetUserProperty(const std::string& key, float value) override;
    void SetUserProperty(const std::string& key, std::int32_t value) override;
    void SetUserProperty(const std::string& key, std::int64_t value) override;
    void SetUserProperty(const std::string& key, const std::string& value) override;
    void RemoveUserProperty(const std::string& key) override;
};

class ProductAnalyticsUserPropertiesProxyFactory {
  public:
    ProductAnalyticsUserPropertiesProxyFactory() = delete;
    static std::shared_ptr<ProductAnalyticsUserPropertiesProxy> Create() {
        return std::make_shared<ProductAnalyticsUserPropertiesProxy>();
    }
};

}  // namespace qmodules::product_analytics_user_properties
