#pragma once
// The privacy-policy and terms-of-service buttons: each component arms a click handler on its
// button while it is shown (once, however often the screen is hidden and shown again) and opens its
// page in the system browser when the button is pressed.
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/ui/Button.h"

namespace game {

inline constexpr const char* kMakerSite = "https://www.quorvane-games.example";

class LegalPageButton : public engine::Component {
  protected:
    explicit LegalPageButton(std::string url) : _url(std::move(url)) {}
    void Arm(engine::ui::Button* button);
    void Disarm() { _clickSubscription.Dispose(); }
    void OpenPage() const;

  private:
    std::string _url;
    engine::events::Subscription _clickSubscription;
};

class PrivacyPolicyButton final : public LegalPageButton {
  public:
    static inline const std::string PrivacyPolicyURL = std::string(kMakerSite) + "/privacy";
    engine::Handle<engine::ui::Button> _privacyPolicyButton;

    PrivacyPolicyButton() : LegalPageButton(PrivacyPolicyURL) {}
    void OnPrivacyButtonClicked() { OnPrivacyPolicyButtonClicked(); }
    void OnPrivacyPolicyButtonClicked() { OpenPage(); }

  protected:
    void OnShow() override { Arm(_privacyPolicyButton.Get()); }
    void OnHide() override { Disarm(); }
};

class TermsOfServiceButton final : public LegalPageButton {
  public:
    static inline const std::string TermsOfServiceURL = std::string(kMakerSite) + "/terms";
    engine::Handle<engine::ui::Button> _termsOfServiceButton;

    TermsOfServiceButton() : LegalPageButton(TermsOfServiceURL) {}
    void OnTermsOfServiceClicked() { OnTermsOfServiceButtonClicked(); }
    void OnTermsOfServiceButtonClicked() { OpenPage(); }

  protected:
    void OnShow() override { Arm(_termsOfServiceButton.Get()); }
    void OnHide() override { Disarm(); }
};

}  // namespace game
