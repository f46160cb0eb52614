#pragma once
// The kinds of ad, the states an ad reports and the banner positions, with their fixed values.
#include <cstdint>
#include <string_view>

namespace qmodules::ads_core {

enum class AdType : std::int32_t { Interstitial = 0, Rewarded = 1, Banner = 2 };

enum class AdState : std::int32_t {
    Loaded = 0,         // an ad of the type finished loading
    LoadFailed = 1,     // a load failed
    Displayed = 2,      // the ad is on screen
    DisplayFailed = 3,  // the ad failed to show
    Clicked = 4,        // the player tapped the ad
    Hidden = 5,         // the ad was closed
    Rewarded = 6,       // the player earned the reward of a rewarded ad
    Expanded = 7,       // a banner expanded
    Collapsed = 8,      // a banner collapsed
    NoFill = 9,         // a load found no ad to serve
};

enum class BannerPosition : std::int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// Names of the values; empty for a value outside the enumeration.
std::string_view EnumName(AdType type);
std::string_view EnumName(AdState state);
std::string_view EnumName(BannerPosition position);

}  // namespace qmodules::ads_core
