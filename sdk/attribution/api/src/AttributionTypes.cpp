/*
 * Gives the lower-case words for environments and log levels. An environment other than Production
 * reads as "sandbox", while a log level outside its enumerators gives an empty view. The views
 * refer to string literals, so they do not expire.
 */
#include "sdk/attribution/AttributionTypes.h"

namespace sdk::attribution {

std::string_view EnumName(Environment environment) {
    return environment == Environment::Production ? "production" : "sandbox";
}

std::string_view EnumName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose:
            return "verbose";
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
        case LogLevel::Assert:
            return "assert";
        case LogLevel::Suppress:
            return "suppress";
    }
    return {};
}

}  // namespace sdk::attribution
