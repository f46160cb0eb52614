#pragma once
// ConsentAnalytics: reports each outcome of the consent flow as "ADSCONSENT_POPUP_RESULT" with
// "result" (the status's name) to the product-analytics service, while attached. The consent
// manager raises its event on the main thread, so the service is reached there. Either service may
// be null (one missing from the context): Initialize then fails on the manager, the handler on the
// analytics service, with engine::NullReferenceError. Main thread only.
#include <memory>

#include "analytics_core/api/AnalyticsService.h"
#include "consent/api/ConsentManager.h"
#include "engine/core/IDisposable.h"
#include "engine/events/Event.h"
#include "value_logger/api/Logger.h"

namespace qmodules::analytics_session_consent {

class ConsentAnalytics final : public engine::IDisposable {
  public:
    ConsentAnalytics(std::shared_ptr<consent::ConsentManager> consentManager,
                     std::shared_ptr<analytics_core::AnalyticsService> analyticsService,
                     bool isLoggingEnabled);
    ~ConsentAnalytics() override;

    // Attaches the handler to the consent manager; a second call changes nothing.
    void Initialize();
    // Detaches it when attached.
    void Dispose() override;

    void OnConsentStatusChanged(consent::ConsentStatus consentStatus);
    bool IsInitialized() const { return _isInitialized; }

  private:
    std::shared_ptr<consent::ConsentManager> _consentManager;
    std::shared_ptr<analytics_core::AnalyticsService> _analyticsService;
    value_logger::Logger _logger;
    bool _isInitialized = false;
    engine::events::Subscription _subscription;
};

class ConsentAnalyticsFactory {
  public:
    ConsentAnalyticsFactory() = delete;
    static std::shared_ptr<ConsentAnalytics> Create(
        std::shared_ptr<consent::ConsentManager> consentManager,
        std::shared_ptr<analytics_core::AnalyticsService> analyticsService, bool isLoggingEnabled) {
        return std::make_shared<ConsentAnalytics>(std::move(consentManager), std::move(analyticsService),
                                                  isLoggingEnabled);
    }
};

}  // namespace qmodules::analytics_session_consent
