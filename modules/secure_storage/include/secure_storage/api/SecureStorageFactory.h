#pragma once
#include <memory>

#include "engine/platform/SharedPreferences.h"
#include "secure_storage/api/AbstractSecureStorage.h"

namespace qmodules::secure_storage {

class SecureStorageFactory {
  public:
    SecureStorageFactory() = delete;
    // A new, uninitialised store over `bridge` (the Environment's, in the game).
    static std::shared_ptr<AbstractSecureStorage> Create(
        bool isLoggingEnabled, std::shared_ptr<engine::platform::IApplicationBridge> bridge);
};

}  // namespace qmodules::secure_storage
