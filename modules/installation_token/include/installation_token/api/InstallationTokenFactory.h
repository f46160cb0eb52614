/*
 * Builds the provider as a shared object over the given store. The constructor's exception for a
 * null store passes through, and calling Initialize is left to the caller.
 */
#pragma once
#include <memory>

#include "installation_token/api/InstallationTokenProvider.h"

namespace qmodules::installation_token {

class InstallationTokenFactory {
  public:
    InstallationTokenFactory() = delete;
    static std::shared_ptr<InstallationTokenProvider> Create(
        std::shared_ptr<secure_storage::AbstractSecureStorage> secureStorage) {
        return std::make_shared<InstallationTokenProvider>(std::move(secureStorage));
    }
};

}  // namespace qmodules::installation_token
