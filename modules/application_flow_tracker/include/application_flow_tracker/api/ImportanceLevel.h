#pragma once
#include <string_view>

namespace qmodules::application_flow_tracker {

// Handlers are started High first, then Normal, then Low.
enum class ImportanceLevel : int { High = 0, Normal = 1, Low = 2 };

inline std::string_view EnumName(ImportanceLevel level) {
    switch (level) {
        case ImportanceLevel::High:
            return "High";
        case ImportanceLevel::Normal:
            return "Normal";
        case ImportanceLevel::Low:
            return "Low";
    }
    return {};
}

}  // namespace qmodules::application_flow_tracker
