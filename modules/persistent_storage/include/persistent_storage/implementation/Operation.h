#pragma once
// One queued storage operation and the one-shot completion its caller awaits. The first completion
// wins (a result, or the caller's cancellation); later ones are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/tasks/CompletionSource.h"
#include "persistent_storage/api/OperationPriority.h"
#include "persistent_storage/api/OperationResult.h"

namespace qmodules::persistent_storage {

enum class OperationType : std::int32_t { Write = 0, Read = 1, Delete = 2, MoveAside = 3 };

constexpr std::string_view EnumName(OperationType type) {
    switch (type) {
        case OperationType::Write:
            return "Write";
        case OperationType::Read:
            return "Read";
        case OperationType::Delete:
            return "Delete";
        case OperationType::MoveAside:
            return "MoveAside";
    }
    return "";
}

struct Operation {
    using Source = engine::tasks::CompletionSource<OperationResult>;

    Operation(OperationType type, OperationPriority priority, std::string key, std::string data,
              Source taskSource)
        : Type(type),
          Priority(priority),
          Key(std::move(key)),
          Data(std::move(data)),
          TaskSource(std::move(taskSource)),
          Work(WorkName()) {}
    Operation(OperationType type, OperationPriority priority, std::string key, Source taskSource)
        : Type(type),
          Priority(priority),
          Key(std::move(key)),
          TaskSource(std::move(taskSource)),
          Work(WorkName()) {}

    OperationType Type;
    OperationPriority Priority;
    std::string Key;
    std::optional<std::string> Data;  // writes only
    Source TaskSource;
    // Lets a deterministic frame loop wait for the result before its continuation phase, and a quit
    // name what it did not wait for.
    engine::tasks::ExternalWork Work;

  private:
    std::string WorkName() const { return "PersistentStorage " + std::string(EnumName(Type)) + " " + Key; }
};

}  // namespace qmodules::persistent_storage
