/*
 * Turns the ad enumerations into text and writes an AdInfo as one line for logs and messages. The
 * names are views of string literals, so they stay valid for the whole run and need no copy.
 */
#include "ads_core/data/AdInfo.h"
#include "ads_core/data/AdType.h"
#include "value_logger/implementation/CompositeFormat.h"

namespace qmodules::ads_core {

std::string_view EnumName(AdType type) {
    switch (type) {
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Rewarded:
            return "Rewarded";
        case AdType::Banner:
            return "Banner";
    }
    // Reached only by a number cast into the enumeration, such as 3, since 0 to 2 return above.
    // With no default case, a compiler can warn when a new value has no name.
    return {};
}

std::string_view EnumName(AdState state) {
    switch (state) {
        case AdState::Loaded:
            return "Loaded";
        case AdState::LoadFailed:
            return "LoadFailed";
        case AdState::Displayed:
            return "Displayed";
        case AdState::DisplayFailed:
            return "DisplayFailed";
        case AdState::Clicked:
            return "Clicked";
        case AdState::Hidden:
            return "Hidden";
        case AdState::Rewarded:
            return "Rewarded";
        case AdState::Expanded:
            return "Expanded";
        case AdState::Collapsed:
            return "Collapsed";
        case AdState::NoFill:
            return "NoFill";
    }
    // The named states are 0 to 9, so a cast 10 ends here.
    return {};
}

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
    return {};
}

// The line is built in three parts. The network name, network placement and placement are joined
// as plain text outside the format strings, so braces in them are never read as placeholders.
// Numbering starts again at {0} in the last part.
std::string AdInfo::ToString() const {
    using value_logger::FormatComposite;
    using value_logger::MakeFormatArg;
    return FormatComposite(
               "[AdInfo adType: {0}, adFormat: {1}, adUnitIdentifier: {2}, ",
               {MakeFormatArg(_adType), MakeFormatArg(_adFormat), MakeFormatArg(_adUnitIdentifier)}) +
           "networkName: " + _networkName + ", networkPlacement: " + _networkPlacement +
           ", placement: " + _placement + ", " +
           FormatComposite("revenue: {0}, revenuePrecision: {1}]",
                           {MakeFormatArg(_revenue), MakeFormatArg(_revenuePrecision)});
}

}  // namespace qmodules::ads_core
