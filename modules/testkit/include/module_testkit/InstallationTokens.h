#pragma once
// An installation token provider over an in-memory secure store, for suites of modules that hand
// the token to an outside service. Tokens are 32 lowercase hexadecimal digits.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "installation_token/api/InstallationTokenProvider.h"
#include "secure_storage/api/AbstractSecureStorage.h"

namespace module_testkit {

class MemorySecureStorage final : public qmodules::secure_storage::AbstractSecureStorage {
  public:
    void Initialize() override { SetInitialized(true); }

  protected:
    void SetInternal(const std::string& key, const std::string& value) override { _values[key] = value; }
    std::optional<std::string> GetInternal(const std::string& key) override {
        auto it = _values.find(key);
        return it == _values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool ContainsInternal(const std::string& key) override { return _values.count(key) > 0; }

  private:
    std::map<std::string, std::string> _values;
};

inline const std::string kTestToken = "0190a1b2c3d47e8f9a0b1c2d3e4f5a6b";

// A provider holding `token`; an uninitialised one when `initialize` is false.
inline std::shared_ptr<qmodules::installation_token::InstallationTokenProvider> MakeTokenProvider(
    const std::string& token = kTestToken, bool initialize = true) {
    auto storage = std::make_shared<MemorySecureStorage>();
    storage->Initialize();
    storage->Set(qmodules::installation_token::InstallationTokenProvider::TokenKey, token);
    auto provider = std::make_shared<qmodules::installation_token::InstallationTokenProvider>(storage);
    if (initialize) provider->Initialize();
    return provider;
}

}  // namespace module_testkit
