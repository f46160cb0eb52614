#pragma once
// InstallationTokenProvider: the installation's one stable identifier, a version-7 UUID written as
// 32 lowercase hexadecimal digits, kept in the secure store under "InstallationToken". Initialize
// reads it back, or creates and stores it on the first launch; an older stored form with hyphens is
// rewritten without them, and an unusable stored value (empty, only hyphens, an entry of another
// kind, or longer than the secure store keeps) is replaced by a new token with a warning. When the
// store cannot write the token, that is logged once and the run goes on with the token in memory.
// Logs show at most the token's first 4 digits. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/IDisposable.h"
#include "installation_token/data/InstallationTokenData.h"
#include "secure_storage/api/AbstractSecureStorage.h"
#include "value_logger/api/Logger.h"

namespace qmodules::installation_token {

class InstallationTokenProvider final : public engine::IDisposable {
  public:
    static constexpr const char* TokenKey = "InstallationToken";

    // Throws std::invalid_argument "Secure storage cannot be null." for a null store. Touches no store.
    explicit InstallationTokenProvider(std::shared_ptr<secure_storage::AbstractSecureStorage> secureStorage);

    bool IsInitialized() const { return _cachedToken.has_value(); }

    // Loads or creates the token; a second call logs a warning and changes nothing.
    void Initialize();
    // Throws std::logic_error "Token not initialized. Call Initialize() first." before Initialize.
    InstallationTokenData GetToken() const;
    // Forgets the cached token.
    void Dispose() override;

    // What logs show of a token: its first 4 digits.
    static std::string Abbreviate(const std::string& token);

  private:
    static std::string GenerateNewToken();
    void StoreNewToken();
    // Writes the token; false (logged) when the store could not keep it.
    bool Store(const std::string& token);

    std::shared_ptr<secure_storage::AbstractSecureStorage> _secureStorage;
    value_logger::Logger _logger;
    std::optional<InstallationTokenData> _cachedToken;
};

}  // namespace qmodules::installation_token
