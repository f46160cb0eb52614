#pragma once
// The text encoding of stored values: UTF-8 without a byte-order mark on the way in; on the way
// out a leading byte-order mark selects UTF-8, UTF-16 or UTF-32 and is dropped. Malformed sequences
// become U+FFFD, so what a read returns is always valid UTF-8.
#include <string>
#include <string_view>

namespace qmodules::persistent_storage {

// `text` as valid UTF-8: unchanged when it already is.
std::string ToValidUtf8(std::string_view text);
// Decoded bytes of a stored value, as UTF-8.
std::string DecodeStoredText(std::string_view bytes);

}  // namespace qmodules::persistent_storage
