#pragma once
// An installation token provider that has been initialised over an in-memory secure store, as the
// bootstrap leaves it.
#include <memory>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/SharedPreferences.h"
#include "installation_token/api/InstallationTokenFactory.h"
#include "secure_storage/api/SecureStorageFactory.h"

namespace ads_core_testkit {

class InstalledToken {
    engine::platform::FaultInjectingFileSystem _fs;  // first: it outlives the store the provider holds

  public:
    InstalledToken() {
        auto storage = qmodules::secure_storage::SecureStorageFactory::Create(
            false, std::make_shared<engine::platform::SharedPreferencesBridge>(_fs, "/data"));
        storage->Initialize();
        provider = qmodules::installation_token::InstallationTokenFactory::Create(storage);
        provider->Initialize();
    }
    std::string Token() const { return provider->GetToken().Token(); }

    std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> provider;
};

}  // namespace ads_core_testkit
