#pragma once
// The outcome of one storage operation. IsCompleted is true on success. Content holds the text of a
// successful read; "" for a successful write or delete, for a read of a key with no stored value and
// for a failed write; otherwise the failure's message (never empty, so a read error can be told from
// a missing value). A key that is not a plain name fails every operation with a message.
//
// Error tells a failed read's two kinds apart: Io when the key's files could not be reached (an OS
// error, or something that is not a regular file at a store path), so the stored value may well be
// fine; Undecodable when the stored bytes were read and are not a value (corrupt, truncated, or
// beyond the store's size limit). It is None on success and for a read of a key with no value.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qmodules::persistent_storage {

enum class OperationError : std::int32_t { None = 0, Io = 1, Undecodable = 2 };

constexpr std::string_view EnumName(OperationError error) {
    switch (error) {
        case OperationError::None:
            return "None";
        case OperationError::Io:
            return "Io";
        case OperationError::Undecodable:
            return "Undecodable";
    }
    return "";
}

struct OperationResult {
    OperationResult(bool isCompleted, std::string content, OperationError error = OperationError::None)
        : IsCompleted(isCompleted), Content(std::move(content)), Error(error) {}
    // A null text is stored as "".
    OperationResult(bool isCompleted, const char* content, OperationError error = OperationError::None)
        : IsCompleted(isCompleted), Content(content ? content : ""), Error(error) {}

    bool IsCompleted;
    std::string Content;
    OperationError Error;

    bool operator==(const OperationResult&) const = default;
};

}  // namespace qmodules::persistent_storage
