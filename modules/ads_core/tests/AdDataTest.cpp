/*
 * Checks the plain data types of the ads module without a service or a frame loop: the exact text
 * of an AdInfo, the numbers and names of the enumerations, and how the settings are read from
 * JSON. The expected texts are compared whole, so a change to a field's name, order or number
 * format fails here.
 */
#include <gtest/gtest.h>

#include "ads_core/configuration/AdvertisementSettings.h"
#include "ads_core/data/AdInfo.h"
#include "ads_core/data/AdStateChangedEventArgs.h"

using namespace qmodules::ads_core;

TEST(AdData, Hello) {
    AdInfo info(AdType::Rewarded, "REWARDED", "unit", "Network", "np", "shop", 0.5, "exact");
    EXPECT_EQ(info.ToString(),
              "[AdInfo adType: Rewarded, adFormat: REWARDED, adUnitIdentifier: unit, networkName: Network, "
              "networkPlacement: np, placement: shop, revenue: 0.5, revenuePrecision: exact]");
}

// A default AdInfo reports Interstitial, the enumeration's zero value, so the type alone does not
// tell an empty ad from a real interstitial.
TEST(AdData, AnAdWithoutDetailsHasEmptyTextsAndNoRevenue) {
    const AdInfo none;
    EXPECT_EQ(
        none.ToString(),
        "[AdInfo adType: Interstitial, adFormat: , adUnitIdentifier: , networkName: , networkPlacement: , "
        "placement: , revenue: 0, revenuePrecision: ]");
    const AdStateChangedEventArgs args(AdState::Loaded, none);
    EXPECT_EQ(args.ErrorMessage(), "");
    // Braces in the network's texts are printed as they are.
    EXPECT_EQ(AdInfo(AdType::Banner, "{0}", "", "", "", "", 0.125, "{1}").ToString(),
              "[AdInfo adType: Banner, adFormat: {0}, adUnitIdentifier: , networkName: , networkPlacement: , "
              "placement: , revenue: 0.125, revenuePrecision: {1}]");
}

// The numbers are fixed as well as the names, so reordering or inserting an enumerator fails. The
// value 10 is one past the last state and must give an empty name rather than an error.
TEST(AdData, ValuesAndNames) {
    struct Case {
        int value;
        std::string_view name;
    };
    for (const auto& c : std::vector<Case>{{0, "Loaded"},
                                           {1, "LoadFailed"},
                                           {2, "Displayed"},
                                           {3, "DisplayFailed"},
                                           {4, "Clicked"},
                                           {5, "Hidden"},
                                           {6, "Rewarded"},
                                           {7, "Expanded"},
                                           {8, "Collapsed"},
                                           {9, "NoFill"},
                                           {10, ""}}) {
        EXPECT_EQ(EnumName(static_cast<AdState>(c.value)), c.name);
    }
    EXPECT_EQ(EnumName(static_cast<AdType>(2)), "Banner");
    EXPECT_EQ(EnumName(static_cast<BannerPosition>(7)), "BottomCenter");
}

TEST(AdData, SettingsWithoutAConfigurationKeepTheDefaultAndLoggingStaysOff) {
    AdvertisementSettings settings;
    // An object without the "configuration" key must be accepted and leave the flag false.
    settings.Deserialize(nlohmann::json::object());
    EXPECT_FALSE(settings.Configuration().isLoggingEnabled);
    settings.Deserialize({{"configuration", {{"isLoggingEnabled", true}}}});
    EXPECT_TRUE(settings.Configuration().isLoggingEnabled);
    // The stored field is true here, yet the accessor answers false: code that asks through the
    // accessor never sees logging switched on.
    EXPECT_FALSE(settings.Configuration().IsLoggingEnabled());
}
