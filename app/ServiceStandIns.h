#pragma once
// The outside services' stand-in client libraries that the modules reach as the libraries' default
// clients, installed with the game's file system and data folder, where they keep their outboxes.
// While alive they are the default clients; afterwards the previous ones are again.
#include <memory>
#include <string>

#include "engine/platform/FileSystem.h"
#include "sdk/app_analytics/AppAnalyticsClient.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"

namespace app {

class ServiceStandIns {
  public:
    ServiceStandIns(std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder);

    sdk::product_analytics::ProductAnalyticsClient& ProductAnalytics() const { return *_productAnalytics; }
    sdk::app_analytics::AppAnalyticsClient& AppAnalytics() const { return *_appAnalytics; }

  private:
    sdk::product_analytics::ScopedDefaultClient _productAnalytics;
    sdk::app_analytics::ScopedDefaultClient _appAnalytics;
};

}  // namespace app
