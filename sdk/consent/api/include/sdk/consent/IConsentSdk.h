#pragma once
// The consent-management library, as the consent manager calls it: a consent-information update
// with request parameters, the consent status (0 unknown, 1 not required, 2 required, 3 obtained),
// the privacy-options requirement (0 unknown, 1 not required, 2 required), whether ads may be
// requested, loading and showing the consent form, showing the privacy-options form, and a reset.
//
// A binding implements this over the real library and is registered in the service context at
// composition. Calls are made on the main thread; the callbacks may come on any thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::consent {

enum class DebugGeography : int { Disabled = 0, EEA = 1, NotEEA = 2, RegulatedUSState = 3, Other = 4 };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

struct FormError {
    std::string message;
    int errorCode = 0;
};

using ErrorCallback = std::function<void(std::optional<FormError>)>;

// A loaded consent form; Show reports its dismissal.
class IConsentForm {
  public:
    virtual ~IConsentForm() = default;
    virtual void Show(ErrorCallback onDismissed) = 0;
};

class IConsentSdk {
  public:
    using FormLoadedCallback = std::function<void(std::shared_ptr<IConsentForm>, std::optional<FormError>)>;

    virtual ~IConsentSdk() = default;

    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          ErrorCallback onCompleted) = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    virtual int GetConsentStatus() const = 0;
    virtual int GetPrivacyOptionsRequirementStatus() const = 0;
    virtual bool CanRequestAds() const = 0;
    virtual void LoadConsentForm(FormLoadedCallback onLoaded) = 0;
    virtual void ShowPrivacyOptionsForm(ErrorCallback onDismissed) = 0;
    virtual void Reset() = 0;
};

}  // namespace sdk::consent
