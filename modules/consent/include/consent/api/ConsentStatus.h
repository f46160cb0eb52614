#pragma once
// The outcome of the consent flow. The first four values carry the consent library's own numbers.
#include <cstdint>
#include <string_view>

namespace qmodules::consent {

enum class ConsentStatus : std::int32_t {
    Unknown = 0,
    NotRequired = 1,
    Required = 2,
    Obtained = 3,
    Error = 4,
    NotAvailable = 5
};

inline std::string_view EnumName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::Obtained:
            return "Obtained";
        case ConsentStatus::Error:
            return "Error";
        case ConsentStatus::NotAvailable:
            return "NotAvailable";
    }
    return {};
}

}  // namespace qmodules::consent
