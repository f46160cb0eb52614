#include "user_properties_trackers/api/CommonUserPropertiesTracker.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "engine/platform/UtcClock.h"

namespace qmodules::user_properties_trackers {

std::string FormatUtcDate(std::int64_t unixMilliseconds) {
    using namespace std::chrono;
    const auto day = floor<days>(sys_time<milliseconds>(milliseconds(unixMilliseconds)));
    const year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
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
    SetInstallParametersUpdated(FormatUtcDate(engine::platform::UtcClock::NowUnixMilliseconds()));
}

void CommonUserPropertiesTracker::Initialize() {
    if (!_attributionProxy) throw std::logic_error("CommonUserPropertiesTracker has no AttributionProxy");
    if (_attributionChangedSubscription.IsActive()) return;
    _attributionChangedSubscription = _attributionProxy->AttributionChanged().Add(
        [this](const attribution_proxy::Attribution& attribution) { OnAttributionChanged(attribution); });
}

void CommonUserPropertiesTracker::OnDataRestored() {
    if (Data.installParametersUpdated && !Data.installParametersUpdated->empty())
        _userPropertiesService->SetUserProperty(InstallParametersUpdatedKey, *Data.installParametersUpdated);
}

void CommonUserPropertiesTracker::Dispose() {
    _attributionChangedSubscription.Dispose();
}

}  // namespace qmodules::user_properties_trackers
