/*
 * Creates the two analytics clients over the same file system and data folder, and gives each to
 * its library's scoped default.
 */
#include "ServiceStandIns.h"

namespace app {

ServiceStandIns::ServiceStandIns(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                 const std::string& dataFolder)
    : _productAnalytics(
          std::make_shared<sdk::product_analytics::ProductAnalyticsClient>(fileSystem, dataFolder)),
      _appAnalytics(std::make_shared<sdk::app_analytics::AppAnalyticsClient>(fileSystem, dataFolder)) {}

}  // namespace app
