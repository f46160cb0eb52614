/*
 * Passes consent outcomes from the manager's event to the analytics service between Initialize and
 * Dispose. The subscription only forwards to OnConsentStatusChanged, which can also be called
 * directly, attached or not.
 */
#include "analytics_session_consent/api/ConsentAnalytics.h"

#include "engine/core/EnumName.h"
#include "engine/core/MainThread.h"
#include "engine/core/NullReference.h"

namespace qmodules::analytics_session_consent {

ConsentAnalytics::ConsentAnalytics(std::shared_ptr<consent::ConsentManager> consentManager,
                                   std::shared_ptr<analytics_core::AnalyticsService> analyticsService,
                                   bool isLoggingEnabled)
    : _consentManager(std::move(consentManager)),
      _analyticsService(std::move(analyticsService)),
      _logger(value_logger::Logger::GetLogger<ConsentAnalytics>(isLoggingEnabled)) {}

ConsentAnalytics::~ConsentAnalytics() = default;

void ConsentAnalytics::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isInitialized) return;
    // The handler captures a bare this, so it must not run after this object is gone. With a null
    // manager Use throws here, before the flag is set, and the object stays uninitialized.
    _subscription = engine::Use(_consentManager, "ConsentManager")
                        .OnConsentStatusChanged.Add(
                            [this](consent::ConsentStatus status) { OnConsentStatusChanged(status); });
    _isInitialized = true;
}

void ConsentAnalytics::Dispose() {
    if (!_isInitialized) return;
    _subscription.Dispose();
    _isInitialized = false;
    _logger.LogInfo("ConsentAnalytics disposed");
}

void ConsentAnalytics::OnConsentStatusChanged(consent::ConsentStatus consentStatus) {
    analytics_core::AnalyticsEventData event("ADSCONSENT_POPUP_RESULT");
    // A value outside the enumeration prints its number.
    std::string result(EnumName(consentStatus));
    // EnumName yields an empty name for a value outside the enumeration; a status of 42 is then
    // reported as "42".
    if (result.empty()) result = std::to_string(static_cast<std::int32_t>(consentStatus));
    event.AddParameter("result", std::move(result));
    engine::Use(_analyticsService, "AnalyticsService")
        .TrackEvent(std::move(event), analytics_core::ConsumerType::ProductAnalytics);
}

}  // namespace qmodules::analytics_session_consent
