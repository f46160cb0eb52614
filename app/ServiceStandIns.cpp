#include "ServiceStandIns.h"

#include "sdk/app_analytics/AppAnalyticsClient.h"
#include "sdk/product_analytics/ProductAnalyticsClient.h"

namespace app {

ServiceStandIns::ServiceStandIns(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                 const std::string& dataFolder) {
    sdk::product_analytics::DefaultClient::Set(
        std::make_shared<sdk::product_analytics::ProductAnalyticsClient>(fileSystem, dataFolder));
    sdk::app_analytics::DefaultClient::Set(
        std::make_shared<sdk::app_analytics::AppAnalyticsClient>(fileSystem, dataFolder));
}

ServiceStandIns::~ServiceStandIns() {
    sdk::product_analytics::DefaultClient::Set(nullptr);
    sdk::app_analytics::DefaultClient::Set(nullptr);
}

}  // namespace app
