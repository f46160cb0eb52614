#pragma once
// The ad-quality service's settings: the app key handed to the library (the Android one; the iOS
// key is stored, not read), its test mode and log level. The service's logger stays off whatever
// is stored.
#include <nlohmann/json.hpp>
#include <string>

#include "ads_quality/data/LogLevel.h"
#include "sdk/ad_quality/IAdQualitySdk.h"

namespace qmodules::ads_quality {

class AdQualityConfiguration {
  public:
    std::string androidAppKey;
    std::string iosAppKey;
    bool testMode = false;
    ads_quality::LogLevel logLevel = ads_quality::LogLevel::Info;
    bool isLoggingEnabled = false;

    const std::string& AppKey() const { return androidAppKey; }
    bool TestMode() const { return testMode; }
    ads_quality::LogLevel LogLevel() const { return logLevel; }
    bool IsLoggingEnabled() const { return false; }

    // The library's record with the test mode and the converted log level.
    sdk::ad_quality::Configuration ToNativeConfig() const;
    // Error..Verbose to the library's error..verbose (one higher); any other value to its info level.
    static sdk::ad_quality::LogLevel ConvertLogLevel(ads_quality::LogLevel level);

    void Deserialize(const nlohmann::json& fields);
};

}  // namespace qmodules::ads_quality
