#pragma once
// The records the ad-mediation library hands to its callbacks.
#include <cstdint>
#include <string>
#include <string_view>

namespace sdk::ad_mediation {

// The library's banner positions, numbered like the game's.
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
std::string_view EnumName(BannerPosition position);

enum class AdFormat { Interstitial, Rewarded, Banner };
std::string_view EnumName(AdFormat format);

// The library's ad record.
struct AdInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    double Revenue = 0;
    std::string RevenuePrecision;
};

struct ErrorInfo {
    // Codes of the stand-in: a load that found nothing to serve, any other failure.
    static constexpr std::int32_t NoFill = 204;
    static constexpr std::int32_t Unspecified = -1;

    std::int32_t Code = Unspecified;
    std::string Message;
};

struct Reward {
    std::string Label;
    std::int32_t Amount = 0;
};

// The start record handed to the started event.
struct SdkConfiguration {
    bool IsSuccessfullyInitialized = false;
    bool HasUserConsent = false;
    bool IsTestMode = true;

    std::string ToString() const;
};

}  // namespace sdk::ad_mediation
