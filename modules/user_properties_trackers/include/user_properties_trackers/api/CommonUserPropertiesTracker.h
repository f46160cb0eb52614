#pragma once
// CommonUserPropertiesTracker ("Common"): publishes "install_parameters_updated", the UTC date of
// the last attribution change, once Initialize has attached it to the attribution proxy's
// AttributionChanged; the attribution's contents are not looked at. The stored date is published
// again when the storage handler restores it. The storage handler, the token provider and the
// consent manager are held and not used. Main thread only.
#include <memory>
#include <string>

#include "attribution_proxy/api/AttributionProxy.h"
#include "consent/api/ConsentManager.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "user_properties/api/TypedAbstractUserPropertiesTracker.h"
#include "user_properties/api/UserPropertiesService.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"
#include "user_properties_trackers/data/CommonUserPropertiesData.h"
#include "value_logger/api/Logger.h"

namespace qmodules::user_properties_trackers {

class CommonUserPropertiesTracker final
    : public user_properties::TypedAbstractUserPropertiesTracker<CommonUserPropertiesData>,
      public engine::IDisposable {
  public:
    static constexpr const char* InstallParametersUpdatedKey = "install_parameters_updated";

    // Throws std::invalid_argument for a null user-properties service.
    CommonUserPropertiesTracker(
        std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
        std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
        std::shared_ptr<attribution_proxy::AttributionProxy> attributionProxy,
        std::shared_ptr<consent::ConsentManager> consentManager, bool isLoggingEnabled);
    ~CommonUserPropertiesTracker() override;

    std::string Name() const override { return "Common"; }

    // Stores the text and publishes it.
    void SetInstallParametersUpdated(const std::string& value);
    // Today's UTC date becomes the install parameters' date.
    void OnAttributionChanged(const attribution_proxy::Attribution& attribution);

    // Attaches OnAttributionChanged to the attribution proxy (once; throws std::logic_error
    // without one).
    void Initialize();
    void OnDataRestored() override;
    // Detaches from the attribution proxy.
    void Dispose() override;

  private:
    std::shared_ptr<user_properties::UserPropertiesService> _userPropertiesService;
    std::shared_ptr<user_properties::UserPropertiesStorageHandler> _storageHandler;
    std::shared_ptr<installation_token::InstallationTokenProvider> _installationTokenProvider;
    std::shared_ptr<attribution_proxy::AttributionProxy> _attributionProxy;
    std::shared_ptr<consent::ConsentManager> _consentManager;
    value_logger::Logger _logger;
    engine::events::Subscription _attributionChangedSubscription;
};

class CommonUserPropertiesTrackerFactory {
  public:
    CommonUserPropertiesTrackerFactory() = delete;
    static std::shared_ptr<CommonUserPropertiesTracker> Create(
        std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
        std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
        std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
        std::shared_ptr<attribution_proxy::AttributionProxy> attributionProxy,
        std::shared_ptr<consent::ConsentManager> consentManager, bool isLoggingEnabled) {
        return std::make_shared<CommonUserPropertiesTracker>(
            std::move(userPropertiesService), std::move(storageHandler), std::move(installationTokenProvider),
            std::move(attributionProxy), std::move(consentManager), isLoggingEnabled);
    }
};

// A UTC time in Unix milliseconds as "yyyy-MM-dd".
std::string FormatUtcDate(std::int64_t unixMilliseconds);

}  // namespace qmodules::user_properties_trackers
