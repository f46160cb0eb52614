#pragma once
// ConsentManager: the privacy-consent flow over the consent-management library. An update asks the
// library for the consent requirement, loads and shows the consent form when one is needed, and
// ends with the resulting ConsentStatus, both as the task's result and through
// OnConsentStatusChanged. Library errors are logged with their message and code and end the flow
// with the current status; the task never fails.
//
// The library calls back on its own thread; every callback is handed to the main thread before the
// manager looks at it, so the event, the result and whatever they reach (analytics) run there.
// Each flow completes its own caller: an update started while another runs does not strand the
// first.
//
// Main thread only, with a frame loop running. A callback that comes after the manager is gone is
// dropped.
#include <memory>

#include "consent/api/ConsentStatus.h"
#include "consent/configuration/ConsentConfiguration.h"
#include "engine/events/Event.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/Task.h"
#include "sdk/consent/IConsentSdk.h"
#include "value_logger/api/Logger.h"

namespace qmodules::consent {

class ConsentManager final : public std::enable_shared_from_this<ConsentManager> {
  public:
    using Source = engine::tasks::CompletionSource<ConsentStatus>;

    ConsentManager(ConsentConfiguration configuration, std::shared_ptr<sdk::consent::IConsentSdk> library,
                   bool isLoggingEnabled);

    engine::events::Event<ConsentStatus> OnConsentStatusChanged;

    // Unknown until an update succeeds; then the library's status (1 to 3 as they are, else Unknown).
    ConsentStatus Status() const;
    // False until an update succeeds; then the library's answer.
    bool CanRequestAds() const;

    engine::tasks::Task<ConsentStatus> UpdateConsentInformationAsync();
    engine::tasks::Task<ConsentStatus> ShowPrivacyOptionsAsync();
    void ResetConsentInformation();

  private:
    void OnUpdateCompleted(const std::shared_ptr<Source>& source,
                           const std::optional<sdk::consent::FormError>& error);
    void OnFormLoaded(const std::shared_ptr<Source>& source, std::shared_ptr<sdk::consent::IConsentForm> form,
                      const std::optional<sdk::consent::FormError>& error);
    void OnFormDismissed(const std::shared_ptr<Source>& source,
                         const std::optional<sdk::consent::FormError>& error);
    void Complete(const std::shared_ptr<Source>& source);
    // A library callback that continues on the main thread, with the manager alive.
    template <class Continue>
    auto OnMainThread(Continue next);

    std::shared_ptr<Source> _consentTaskCompletionSource;
    bool _isInitialized = false;
    value_logger::Logger _logger;
    ConsentConfiguration _configuration;
    std::shared_ptr<sdk::consent::IConsentSdk> _library;
};

class ConsentManagerFactory {
  public:
    ConsentManagerFactory() = delete;
    // `library` is the consent library the manager drives (the game passes its local stand-in).
    static std::shared_ptr<ConsentManager> Create(const ConsentConfiguration& configuration,
                                                  std::shared_ptr<sdk::consent::IConsentSdk> library) {
        return std::make_shared<ConsentManager>(configuration, std::move(library),
                                                configuration.IsLoggingEnabled());
    }
};

}  // namespace qmodules::consent
