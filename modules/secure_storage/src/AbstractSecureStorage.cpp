/*
 * Puts argument checks in front of the implementation's hooks, so a hook sees only non-empty keys
 * and, for Set, values of at most 1024 bytes. Initialisation is not checked here; the hooks answer
 * for that themselves.
 */
#include "secure_storage/api/AbstractSecureStorage.h"
#include "engine/core/MainThread.h"

#include <stdexcept>
#include <string>

namespace qmodules::secure_storage {

void AbstractSecureStorage::Set(const std::string& key, const std::optional<std::string>& value) {
    ENGINE_ASSERT_MAIN_THREAD();
    // An empty string is a present value and passes; only std::nullopt is refused, before anything
    // dereferences it.
    if (key.empty() || !value) {
        Logger.LogError("Invalid Set operation: Key is empty or value is null.");
        throw std::invalid_argument("Key must be non-empty and value must not be null");
    }
    // std::string holds the UTF-8 bytes themselves.
    if (value->size() > MaxValueBytes) {
        // The key is logged but never the value. A size of 1024 passes and 1025 ends here.
        Logger.LogError("Set operation failed: Value for key {0} exceeds {1} bytes.", key,
                        static_cast<int>(MaxValueBytes));
        throw std::invalid_argument("Value exceeds " + std::to_string(MaxValueBytes) + " bytes limit");
    }
    // An exception from the hook skips the completion message below.
    SetInternal(key, *value);
    Logger.LogInfo("Set operation completed for key: {0}", key);
}

std::optional<std::string> AbstractSecureStorage::Get(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (key.empty()) {
        Logger.LogError("Invalid Get operation: Key is empty.");
        throw std::invalid_argument("Key must be non-empty");
    }
    return GetInternal(key);
}

bool AbstractSecureStorage::Contains(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (key.empty()) {
        Logger.LogError("Invalid Contains operation: Key is empty.");
        throw std::invalid_argument("Key must be non-empty");
    }
    return ContainsInternal(key);
}

}  // namespace qmodules::secure_storage
