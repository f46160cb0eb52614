/*
 * Turns stored JSON into the configuration, and the configuration into the library's record.
 * Reading keeps whatever log-level number it finds; the range is checked only on conversion, so
 * code that uses LogLevel() directly may meet a value outside the enumeration.
 */
#include "ads_quality/configuration/AdQualityConfiguration.h"

#include "ads_quality/configuration/AdQualitySettings.h"

namespace qmodules::ads_quality {

std::string_view EnumName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "Error";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Info:
            return "Info";
        case LogLevel::Debug:
            return "Debug";
        case LogLevel::Verbose:
            return "Verbose";
    }
    // Reached for a number outside the enumeration, which Deserialize can store; the name is then
    // an empty view.
    return {};
}

sdk::ad_quality::LogLevel AdQualityConfiguration::ConvertLogLevel(ads_quality::LogLevel level) {
    const auto value = static_cast<std::int32_t>(level);
    if (value < 0 || value > 4) return sdk::ad_quality::LogLevel::Info;
    // Error, 0, becomes 1 and Verbose, 4, becomes 5. A stored 42 never gets here, or it would be
    // cast to 43.
    return static_cast<sdk::ad_quality::LogLevel>(value + 1);
}

sdk::ad_quality::Configuration AdQualityConfiguration::ToNativeConfig() const {
    sdk::ad_quality::Configuration record;
    record.SetTestMode(testMode).SetLogLevel(ConvertLogLevel(logLevel));
    return record;
}

void AdQualityConfiguration::Deserialize(const nlohmann::json& fields) {
    using engine::assets::ReadField;
    ReadField(fields, "androidAppKey", androidAppKey);
    ReadField(fields, "iosAppKey", iosAppKey);
    ReadField(fields, "testMode", testMode);
    // Stored as the enumeration's number; a number outside it is kept (and converted to Info).
    std::int32_t level = static_cast<std::int32_t>(logLevel);
    ReadField(fields, "logLevel", level);
    logLevel = static_cast<ads_quality::LogLevel>(level);
    ReadField(fields, "isLoggingEnabled", isLoggingEnabled);
}

void AdQualitySettings::Deserialize(const nlohmann::json& fields) {
    auto it = fields.find("configuration");
    // A missing or non-object entry leaves the configuration as it was instead of failing.
    if (it != fields.end() && it->is_object()) configuration.Deserialize(*it);
}

}  // namespace qmodules::ads_quality
