/*
 * Answers consent calls from a script: a request records itself and posts a task to the callback
 * worker, which takes the outcome from the script, records it and then calls back. A successful
 * update fills in the status, form availability and privacy requirement that the getters read; a
 * form can then be loaded, and showing it moves the status on. The mutex is released before a
 * callback runs, so a callback may call the library again.
 */
#include "sdk/consent/ConsentSdk.h"

#include <nlohmann/json.hpp>

namespace sdk::consent {

using Json = nlohmann::ordered_json;

namespace {
Json ErrorJson(const std::optional<FormError>& error) {
    if (!error) return nullptr;
    return Json{{"message", error->message}, {"errorCode", error->errorCode}};
}
}  // namespace

void ConsentForm::Show(ErrorCallback onDismissed) {
    // The form doesn't keep the library alive. Once the library is gone, Show does nothing and
    // onDismissed is not called.
    if (auto library = _library.lock()) library->ShowForm(std::move(onDismissed));
}

ConsentSdk::ConsentSdk() : ConsentSdk(std::make_shared<recording::CallRecorder>()) {}

// The recorder must not be null: it is used without a check.
ConsentSdk::ConsentSdk(std::shared_ptr<recording::CallRecorder> recorder, Script script)
    : _recorder(std::move(recorder)), _script(std::move(script)) {}

ConsentSdk::~ConsentSdk() = default;

std::shared_ptr<ConsentSdk> ConsentSdk::ForDataFolder(
    std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder) {
    // Shared ownership is needed, because LoadConsentForm hands out weak_from_this(), which is
    // empty for an object that no shared_ptr owns; Show on such a form would do nothing.
    return std::make_shared<ConsentSdk>(std::make_shared<recording::CallRecorder>(
        std::move(fileSystem), recording::CallRecorder::OutboxPath(dataFolder, "consent")));
}

// Tasks read their outcome when they run, so a new script also changes the answer to a request
// still waiting. Its delay was fixed when it was posted.
void ConsentSdk::SetScript(Script script) {
    std::lock_guard lock(_mutex);
    _script = std::move(script);
}

// Takes the mutex itself, so it must not be called with the mutex held.
std::chrono::milliseconds ConsentSdk::Delay() const {
    std::lock_guard lock(_mutex);
    return _script.callbackDelay;
}

void ConsentSdk::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          ErrorCallback onCompleted) {
    Json debug = nullptr;
    if (parameters.debugSettings) {
        debug = Json{{"debugGeography", static_cast<int>(parameters.debugSettings->debugGeography)},
                     {"testDeviceHashedIds", parameters.debugSettings->testDeviceHashedIds}};
    }
    _recorder->Record(
        "requestConsentInfoUpdate",
        Json{{"tagForUnderAgeOfConsent", parameters.tagForUnderAgeOfConsent}, {"debugSettings", debug}});
    // The task holds a plain `this`, which relies on the worker being destroyed before the members
    // the task uses.
    _worker.Post(
        [this, onCompleted = std::move(onCompleted)] {
            std::optional<FormError> error;
            {
                std::lock_guard lock(_mutex);
                error = _script.updateError;
                // A failed update leaves the earlier answers alone: a status of 3 stays 3.
                if (!error) {
                    _status = _script.statusAfterUpdate;
                    _formAvailable = _script.formAvailable;
                    _privacyOptionsRequirement = _script.privacyOptionsRequirement;
                }
            }
            // Outside the locked block because GetConsentStatus takes the same non-recursive
            // mutex.
            _recorder->Record("consentInfoUpdated",
                              Json{{"error", ErrorJson(error)}, {"status", GetConsentStatus()}});
            if (onCompleted) onCompleted(error);
        },
        Delay());
}

bool ConsentSdk::IsConsentFormAvailable() const {
    std::lock_guard lock(_mutex);
    return _formAvailable;
}

int ConsentSdk::GetConsentStatus() const {
    std::lock_guard lock(_mutex);
    return _status;
}

int ConsentSdk::GetPrivacyOptionsRequirementStatus() const {
    std::lock_guard lock(_mutex);
    return _privacyOptionsRequirement;
}

bool ConsentSdk::CanRequestAds() const {
    std::lock_guard lock(_mutex);
    // Unknown (0) and required (2) refuse ads, so the answer is false until an update has
    // succeeded.
    return _status == 1 || _status == 3;
}

void ConsentSdk::LoadConsentForm(FormLoadedCallback onLoaded) {
    _recorder->Record("loadConsentForm");
    _worker.Post(
        [this, onLoaded = std::move(onLoaded)] {
            std::optional<FormError> error;
            {
                std::lock_guard lock(_mutex);
                error = _script.loadError;
                // A scripted error takes precedence. Without one, loading still fails until a
                // successful update has made a form available.
                if (!error && !_formAvailable) error = FormError{"No consent form is available.", 1};
            }
            _recorder->Record("consentFormLoaded", Json{{"error", ErrorJson(error)}});
            std::shared_ptr<IConsentForm> form;
            // The callback gets either a form or an error, never both.
            if (!error) form = std::make_shared<ConsentForm>(weak_from_this());
            if (onLoaded) onLoaded(std::move(form), error);
        },
        Delay());
}

void ConsentSdk::ShowForm(ErrorCallback onDismissed) {
    _recorder->Record("showConsentForm");
    _worker.Post(
        [this, onDismissed = std::move(onDismissed)] {
            std::optional<FormError> error;
            {
                std::lock_guard lock(_mutex);
                error = _script.formError;
                // With the default script a status of 2 becomes 3 here. After an error it stays as
                // it was, and the form remains available in both cases.
                if (!error) _status = _script.statusAfterForm;
            }
            _recorder->Record("consentFormDismissed",
                              Json{{"error", ErrorJson(error)}, {"status", GetConsentStatus()}});
            if (onDismissed) onDismissed(error);
        },
        Delay());
}

void ConsentSdk::ShowPrivacyOptionsForm(ErrorCallback onDismissed) {
    _recorder->Record("showPrivacyOptionsForm");
    _worker.Post(
        [this, onDismissed = std::move(onDismissed)] {
            std::optional<FormError> error;
            {
                std::lock_guard lock(_mutex);
                // Only the error comes from the script; this form leaves the consent status
                // unchanged.
                error = _script.privacyFormError;
            }
            _recorder->Record("privacyOptionsFormDismissed", Json{{"error", ErrorJson(error)}});
            if (onDismissed) onDismissed(error);
        },
        Delay());
}

// Clears the answers but keeps the script, so the next update finds the same outcome again.
void ConsentSdk::Reset() {
    {
        std::lock_guard lock(_mutex);
        _status = 0;
        _privacyOptionsRequirement = 0;
        _formAvailable = false;
    }
    _recorder->Record("reset");
}

}  // namespace sdk::consent
