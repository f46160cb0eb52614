#pragma once
// ConsentSdk: the local stand-in for the consent-management library (IConsentSdk). Nothing goes
// on the network and no form is drawn: what the user would answer comes from a script (the consent
// status an update finds, whether a form is available, the errors of each step, the status after the form,
// the privacy-options requirement, a delay before each callback). Every call and every callback is recorded
// (CallRecorder), and callbacks come on the library's own thread, as the real library's do.
//
// Consent status numbers: 0 unknown, 1 not required, 2 required, 3 obtained. Privacy-options
// requirement: 0 unknown, 1 not required, 2 required. Until an update succeeds both are 0 and no
// form is available; Reset returns to that. Thread-safe.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "sdk/consent/IConsentSdk.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/CallbackWorker.h"

namespace sdk::consent {

class ConsentSdk;

// The stand-in's form: it plays out as the script says.
class ConsentForm final : public IConsentForm {
  public:
    explicit ConsentForm(std::weak_ptr<ConsentSdk> library) : _library(std::move(library)) {}
    void Show(ErrorCallback onDismissed) override;

  private:
    std::weak_ptr<ConsentSdk> _library;
};

// What the user would answer, and what goes wrong. The default: consent is not required.
struct ConsentScript {
    int statusAfterUpdate = 1;
    bool formAvailable = false;
    int privacyOptionsRequirement = 1;
    int statusAfterForm = 3;
    std::optional<FormError> updateError;
    std::optional<FormError> loadError;
    std::optional<FormError> formError;
    std::optional<FormError> privacyFormError;
    std::chrono::milliseconds callbackDelay{0};
};

class ConsentSdk final : public IConsentSdk, public std::enable_shared_from_this<ConsentSdk> {
  public:
    using Script = ConsentScript;

    ConsentSdk();
    explicit ConsentSdk(std::shared_ptr<recording::CallRecorder> recorder, Script script = {});
    ~ConsentSdk();
    ConsentSdk(const ConsentSdk&) = delete;
    ConsentSdk& operator=(const ConsentSdk&) = delete;

    // The game's stand-in: the outbox "<dataFolder>/sdk_outbox/consent.jsonl"; consent is not
    // required.
    static std::shared_ptr<ConsentSdk> ForDataFolder(
        std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder);

    void SetScript(Script script);

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  ErrorCallback onCompleted) override;
    bool IsConsentFormAvailable() const override;
    int GetConsentStatus() const override;
    int GetPrivacyOptionsRequirementStatus() const override;
    // True once consent is obtained or not required.
    bool CanRequestAds() const override;
    void LoadConsentForm(FormLoadedCallback onLoaded) override;
    void ShowPrivacyOptionsForm(ErrorCallback onDismissed) override;
    void Reset() override;

    // Callback delays follow the frame loop's clock (see CallbackWorker): a run on the fixed clock
    // answers in the same frames every time.
    void FollowGameClock(bool follows) { _worker.SetFollowsGameClock(follows); }
    recording::CallRecorder& Recorder() { return *_recorder; }
    void WaitForCallbacks() { _worker.WaitIdle(); }

  private:
    friend class ConsentForm;
    void ShowForm(ErrorCallback onDismissed);
    std::chrono::milliseconds Delay() const;

    std::shared_ptr<recording::CallRecorder> _recorder;
    mutable std::mutex _mutex;
    Script _script;
    int _status = 0;
    int _privacyOptionsRequirement = 0;
    bool _formAvailable = false;
    recording::CallbackWorker _worker;  // last: stops before the rest goes away
};

}  // namespace sdk::consent
