/*
 * Turns an attribution change into a date-only user property. Once attached, a change reads the
 * UTC clock, formats the day, stores it in Data and sends it to the user-properties service, so
 * the stored and the published text agree. A restore takes a shorter way: Data is already filled,
 * so only the publishing is done. Initialize has to run before changes can arrive, and Dispose
 * detaches the handler.
 */
#include "user_properties_trackers/api/CommonUserPropertiesTracker.h"

#include <chrono>
#include <stdexcept>

#include "engine/core/MainThread.h"
#include "engine/platform/UtcClock.h"
#include "value_logger/implementation/CompositeFormat.h"

namespace qmodules::user_properties_trackers {

std::string FormatUtcDate(std::int64_t unixMilliseconds) {
    const std::chrono::system_clock::time_point time{std::chrono::milliseconds(unixMilliseconds)};
    // The time of day is dropped, not rounded: 1714568400000 is 13:00 on 1 May 2024 and gives
    // "2024-05-01".
    return value_logger::FormatComposite("{0:yyyy-MM-dd}", {value_logger::MakeFormatArg(time)});
}

CommonUserPropertiesTracker::CommonUserPropertiesTracker(
    std::shared_ptr<user_properties::UserPropertiesService> userPropertiesService,
    std::shared_ptr<user_properties::UserPropertiesStorageHandler> storageHandler,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationTokenProvider,
    std::shared_ptr<attribution_proxy::AttributionProxy> attributionProxy,
    std::shared_ptr<consent::ConsentManager> consentManager, bool isLoggingEnabled)
    : _userPropertiesService(std::move(userPropertiesService)),
      _storageHandler(std::move(storageHandler)),
      _installationTokenProvider(std::move(installationTokenProvider)),
      _attributionProxy(std::move(attributionProxy)),
      _consentManager(std::move(consentManager)),
      _logger(value_logger::Logger::GetLogger<CommonUserPropertiesTracker>(isLoggingEnabled)) {
    if (!_userPropertiesService)
        throw std::invalid_argument("CommonUserPropertiesTracker needs a UserPropertiesService");
}

CommonUserPropertiesTracker::~CommonUserPropertiesTracker() = default;

void CommonUserPropertiesTracker::SetInstallParametersUpdated(const std::string& value) {
    Data.installParametersUpdated = value;
    _userPropertiesService->SetUserProperty(InstallParametersUpdatedKey, value);
}

void CommonUserPropertiesTracker::OnAttributionChanged(const attribution_proxy::Attribution&) {
    // A second change on the same day sends the same date again; there is no comparison with the
    // stored one.
    SetInstallParametersUpdated(FormatUtcDate(engine::platform::UtcClock::NowUnixMilliseconds()));
}

void CommonUserPropertiesTracker::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    // The constructor accepts a null proxy, so its absence shows up only here.
    if (!_attributionProxy) throw std::logic_error("CommonUserPropertiesTracker has no AttributionProxy");
    // A second handler would publish the date twice for each change.
    if (_attributionChangedSubscription.IsActive()) return;
    _attributionChangedSubscription = _attributionProxy->AttributionChanged().Add(
        [this](const attribution_proxy::Attribution& attribution) { OnAttributionChanged(attribution); });
}

void CommonUserPropertiesTracker::OnDataRestored() {
    // No value and an empty text both count as having no date to publish.
    if (Data.installParametersUpdated && !Data.installParametersUpdated->empty())
        _userPropertiesService->SetUserProperty(InstallParametersUpdatedKey, *Data.installParametersUpdated);
}

void CommonUserPropertiesTracker::Dispose() {
    _attributionChangedSubscription.Dispose();
}

}  // namespace qmodules::user_properties_trackers
