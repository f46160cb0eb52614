/*
 * Turns ad-quality log levels and initialization errors into their enumerator names. Neither
 * switch has a default case, so a value outside the enumerators, such as one cast from an
 * arbitrary integer, ends in an empty view. The views refer to string literals and stay valid for
 * the whole run.
 */
#include "sdk/ad_quality/IAdQualitySdk.h"

namespace sdk::ad_quality {

std::string_view EnumName(LogLevel level) {
    switch (level) {
        case LogLevel::None:
            return "None";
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
    return {};
}

std::string_view EnumName(InitError error) {
    switch (error) {
        case InitError::Unknown:
            return "Unknown";
        case InitError::IllegalAppKey:
            return "IllegalAppKey";
        case InitError::IllegalUserId:
            return "IllegalUserId";
        case InitError::AlreadyInitialized:
            return "AlreadyInitialized";
        case InitError::InternalError:
            return "InternalError";
    }
    return {};
}

}  // namespace sdk::ad_quality
