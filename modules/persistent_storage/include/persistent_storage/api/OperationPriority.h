#pragma once
#include <cstdint>
#include <string_view>

namespace qmodules::persistent_storage {

// The order in which a batch of queued operations runs: lower values first.
enum class OperationPriority : std::int32_t { High = 0, Normal = 1, Low = 2 };

constexpr std::string_view EnumName(OperationPriority priority) {
    switch (priority) {
        case OperationPriority::High:
            return "High";
        case OperationPriority::Normal:
            return "Normal";
        case OperationPriority::Low:
            return "Low";
    }
    return "";
}

}  // namespace qmodules::persistent_storage
