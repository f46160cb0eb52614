#pragma once
// The outcome of one storage operation. IsCompleted is true on success; Content holds the text of a
// successful read, "" for a successful write or delete, "" for a read of a key with no stored value,
// and the error's message for any other failure (never "" then, but for a failed write).
#include <string>
#include <utility>

namespace qmodules::persistent_storage {

struct OperationResult {
    OperationResult(bool isCompleted, std::string content)
        : IsCompleted(isCompleted), Content(std::move(content)) {}
    // A null text is stored as "".
    OperationResult(bool isCompleted, const char* content)
        : IsCompleted(isCompleted), Content(content ? content : "") {}

    bool IsCompleted;
    std::string Content;

    bool operator==(const OperationResult&) const = default;
};

}  // namespace qmodules::persistent_storage
