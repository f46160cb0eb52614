#pragma once
// The outcome of one storage operation. IsCompleted is true on success. Content holds the text of a
// successful read; "" for a successful write or delete, for a read of a key with no stored value and
// for a failed write; otherwise the failure's message (never empty, so a read error can be told from
// a missing value). A key that is not a plain name fails every operation with a message.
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
