/*
 * Hides the concrete class from callers: the result is an AndroidSecureStorage, whose constructor
 * throws std::invalid_argument when the bridge is null.
 */
#include "secure_storage/api/SecureStorageFactory.h"

#include "secure_storage/implementation/AndroidSecureStorage.h"

namespace qmodules::secure_storage {

std::shared_ptr<AbstractSecureStorage> SecureStorageFactory::Create(
    bool isLoggingEnabled, std::shared_ptr<engine::platform::IApplicationBridge> bridge) {
    return std::make_shared<AndroidSecureStorage>(isLoggingEnabled, std::move(bridge));
}

}  // namespace qmodules::secure_storage
