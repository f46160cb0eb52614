/*
 * Builds the six service clients over one file system and data folder, and hands four of them on
 * as the game's libraries.
 */
#include "ServiceStandIns.h"

namespace app {

ServiceStandIns::ServiceStandIns(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                 const std::string& dataFolder, bool followGameClock)
    : _productAnalytics(
          std::make_shared<sdk::product_analytics::ProductAnalyticsClient>(fileSystem, dataFolder)),
      _appAnalytics(std::make_shared<sdk::app_analytics::AppAnalyticsClient>(fileSystem, dataFolder)),
      _attribution(sdk::attribution::AttributionSdk::ForDataFolder(fileSystem, dataFolder)),
      _consent(sdk::consent::ConsentSdk::ForDataFolder(fileSystem, dataFolder)),
      _adMediation(sdk::ad_mediation::MediationSdk::ForDataFolder(fileSystem, dataFolder)),
      _adQuality(sdk::ad_quality::AdQualitySdk::ForDataFolder(fileSystem, dataFolder)) {
    // The five clients that are told which clock to follow; the product-analytics client has no
    // such call here.
    _appAnalytics->FollowGameClock(followGameClock);
    _attribution->FollowGameClock(followGameClock);
    _consent->FollowGameClock(followGameClock);
    _adMediation->FollowGameClock(followGameClock);
    _adQuality->FollowGameClock(followGameClock);
}

game::ServiceLibraries ServiceStandIns::Libraries() const {
    // Filled by position, so this order must stay that of the fields of ServiceLibraries.
    return {_attribution, _consent, _adMediation, _adQuality};
}

}  // namespace app
