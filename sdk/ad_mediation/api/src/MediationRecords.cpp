/*
 * Fixed text for the mediation enums and the start record; the enum names are views of string
 * literals, so they stay valid for the whole run and cost no allocation.
 */
#include "sdk/ad_mediation/MediationRecords.h"

namespace sdk::ad_mediation {

std::string_view EnumName(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft:
            return "TopLeft";
        case BannerPosition::TopCenter:
            return "TopCenter";
        case BannerPosition::TopRight:
            return "TopRight";
        case BannerPosition::Centered:
            return "Centered";
        case BannerPosition::CenterLeft:
            return "CenterLeft";
        case BannerPosition::CenterRight:
            return "CenterRight";
        case BannerPosition::BottomLeft:
            return "BottomLeft";
        case BannerPosition::BottomCenter:
            return "BottomCenter";
        case BannerPosition::BottomRight:
            return "BottomRight";
    }
    // Reached only by a value outside the enumerators, such as 9 cast to the enum; the result is
    // an empty view with null data.
    return {};
}

// Unlike the positions, these names differ from the enumerators' spelling: Interstitial gives
// "INTER".
std::string_view EnumName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::Banner:
            return "BANNER";
    }
    return {};
}

std::string SdkConfiguration::ToString() const {
    auto text = [](bool b) { return b ? "True" : "False"; };
    // The leading std::string makes each + a string concatenation; two plain char pointers could
    // not be added.
    return std::string("[SdkConfiguration isSuccessfullyInitialized: ") + text(IsSuccessfullyInitialized) +
           ", hasUserConsent: " + text(HasUserConsent) + ", isTestMode: " + text(IsTestMode) + "]";
}

}  // namespace sdk::ad_mediation
