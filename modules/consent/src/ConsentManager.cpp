/*
 * Runs the consent flow as a chain of library callbacks, each moved to the main thread by
 * OnMainThread: update, form load, form dismissal. The completion source travels through the chain
 * inside the closures, so each flow resolves the task it handed out. The branches end in Complete,
 * which raises the event and then resolves the task. Status and CanRequestAds depend on
 * _isInitialized, which a successful update sets and a reset clears.
 */
#include "consent/api/ConsentManager.h"

#include <stdexcept>
#include <tuple>

#include "engine/core/MainThread.h"
#include "engine/tasks/MainThreadDispatcher.h"

namespace qmodules::consent {

using sdk::consent::FormError;

void ConsentConfiguration::Deserialize(const nlohmann::json& fields) {
    engine::assets::ReadField(fields, "testDeviceHashedIds", testDeviceHashedIds);
    engine::assets::ReadField(fields, "debugGeography", debugGeography);
    engine::assets::ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
    engine::assets::ReadField(fields, "tagForUnderAgeOfConsent", tagForUnderAgeOfConsent);
}

void ConsentSettings::Deserialize(const nlohmann::json& fields) {
    // A missing or non-object "configuration" is skipped without an error and leaves the defaults:
    // no test devices, geography 0, both flags false.
    if (auto it = fields.find("configuration"); it != fields.end() && it->is_object()) {
        configuration.Deserialize(*it);
    }
}

ConsentManager::ConsentManager(ConsentConfiguration configuration,
                               std::shared_ptr<sdk::consent::IConsentSdk> library, bool isLoggingEnabled)
    : _logger(value_logger::Logger::GetLogger<ConsentManager>(isLoggingEnabled)),
      _configuration(std::move(configuration)),
      _library(std::move(library)) {
    if (!_library) throw std::invalid_argument("ConsentManager needs a consent library");
}

// Defined ahead of its callers, because the deduced return type is known only once the body has
// been seen.
template <class Continue>
auto ConsentManager::OnMainThread(Continue next) {
    // The weak pointer is set only when a shared_ptr owns the manager; otherwise it is empty and
    // the callbacks are dropped. The dispatcher is taken here, while still on the main thread, not
    // inside the library's callback.
    return [weak = weak_from_this(), dispatcher = engine::tasks::MainThreadDispatcher::Current(),
            next = std::move(next)](auto... args) {
        // The arguments are stored by value, since the posted work can run after the library's
        // call has returned. Locking keeps the manager alive until the continuation ends.
        dispatcher.Post([weak, next, arguments = std::make_tuple(std::move(args)...)]() mutable {
            if (auto self = weak.lock()) {
                std::apply([&](auto&... a) { next(*self, std::move(a)...); }, arguments);
            }
        });
    };
}

ConsentStatus ConsentManager::Status() const {
    if (!_isInitialized) return ConsentStatus::Unknown;
    const int status = _library->GetConsentStatus();
    // Numbers outside 1 to 3 become Unknown, so Error and NotAvailable never come from here: 3
    // gives Obtained, 0 or 4 gives Unknown.
    return status >= 1 && status <= 3 ? static_cast<ConsentStatus>(status) : ConsentStatus::Unknown;
}

bool ConsentManager::CanRequestAds() const {
    return _isInitialized && _library->CanRequestAds();
}

engine::tasks::Task<ConsentStatus> ConsentManager::UpdateConsentInformationAsync() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto source = std::make_shared<Source>();
    _consentTaskCompletionSource = source;
    sdk::consent::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = _configuration.TagForUnderAgeOfConsent();
    // The geography counts only together with test ids: debugGeography 1 with an empty list leaves
    // debugSettings unset.
    if (!_configuration.TestDeviceHashedIds().empty()) {
        parameters.debugSettings = sdk::consent::ConsentDebugSettings{
            static_cast<sdk::consent::DebugGeography>(_configuration.DebugGeography()),
            _configuration.TestDeviceHashedIds()};
    }
    _logger.LogInfo("Updating consent information");
    _library->RequestConsentInfoUpdate(
        parameters, OnMainThread([source](ConsentManager& self, std::optional<FormError> error) {
            self.OnUpdateCompleted(source, error);
        }));
    return source->GetTask();
}

void ConsentManager::OnUpdateCompleted(const std::shared_ptr<Source>& source,
                                       const std::optional<FormError>& error) {
    // A failed request leaves _isInitialized as it was: a first failure ends with Unknown, one
    // after an earlier success with the library's status.
    if (error) {
        _logger.LogError("Request Error: {0}, Error Code: {1}", error->message, error->errorCode);
        Complete(source);
        return;
    }
    // Set before the flow goes on, since Status() would otherwise answer Unknown at its end, even
    // when only the form failed to load.
    _isInitialized = true;
    if (_library->IsConsentFormAvailable()) {
        _library->LoadConsentForm(
            OnMainThread([source](ConsentManager& self, std::shared_ptr<sdk::consent::IConsentForm> form,
                                  std::optional<FormError> loadError) {
                self.OnFormLoaded(source, std::move(form), loadError);
            }));
        return;
    }
    const int status = _library->GetConsentStatus();
    if (status != 3 && status != 1) _logger.LogError("Consent Form is not available.");
    Complete(source);
}

void ConsentManager::OnFormLoaded(const std::shared_ptr<Source>& source,
                                  std::shared_ptr<sdk::consent::IConsentForm> form,
                                  const std::optional<FormError>& error) {
    // A null form without an error counts as a load failure too, logged as "no form" with code 0.
    if (error || !form) {
        _logger.LogError("Consent Form Load Error: {0}, Error Code: {1}", error ? error->message : "no form",
                         error ? error->errorCode : 0);
        Complete(source);
        return;
    }
    const int status = _library->GetConsentStatus();
    // With status 1 or 3 the loaded form is not shown and the flow ends here.
    if (status == 2 || status == 0) {
        _logger.LogInfo("Showing Consent Form");
        form->Show(OnMainThread([source](ConsentManager& self, std::optional<FormError> formError) {
            self.OnFormDismissed(source, formError);
        }));
        return;
    }
    Complete(source);
}

void ConsentManager::OnFormDismissed(const std::shared_ptr<Source>& source,
                                     const std::optional<FormError>& error) {
    if (error) {
        _logger.LogError("Form Error: {0}, Error Code: {1}", error->message, error->errorCode);
    } else {
        _logger.LogInfo("Consent form dismissed. Status: {0}, Can request ads: {1}", Status(),
                        CanRequestAds());
    }
    Complete(source);
}

engine::tasks::Task<ConsentStatus> ConsentManager::ShowPrivacyOptionsAsync() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto source = std::make_shared<Source>();
    const int requirement = _library->GetPrivacyOptionsRequirementStatus();
    if (requirement == 2 || requirement == 0) {
        _logger.LogInfo("Showing Privacy Options/Consent Form");
        _library->ShowPrivacyOptionsForm(
            OnMainThread([source](ConsentManager& self, std::optional<FormError> error) {
                if (error) {
                    self._logger.LogError("Privacy Form Error: {0}, Error Code: {1}", error->message,
                                          error->errorCode);
                }
                self.Complete(source);
            }));
    } else {
        // Completes before the task is returned, so subscribers run inside this call and the
        // caller receives a finished task.
        Complete(source);
    }
    return source->GetTask();
}

void ConsentManager::ResetConsentInformation() {
    ENGINE_ASSERT_MAIN_THREAD();
    _library->Reset();
    _logger.LogInfo("Consent information has been reset");
    _isInitialized = false;
}

void ConsentManager::Complete(const std::shared_ptr<Source>& source) {
    // Read once, so the event and the result carry the same value even if a subscriber resets the
    // consent information. Subscribers run before the task is resolved.
    const ConsentStatus status = Status();
    if (!OnConsentStatusChanged.Empty()) OnConsentStatusChanged.Invoke(status);
    if (!source->IsCompleted()) source->TrySetResult(status);
}

}  // namespace qmodules::consent
