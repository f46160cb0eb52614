#pragma once
// AndroidSecureStorage: the values are string entries of the application's private shared
// preferences "SecureStorage", reached through the application bridge. The constructor touches no
// platform object; Initialize opens the preferences (again, on a second call). Before Initialize has
// succeeded Get returns none, Contains false, and Set raises std::logic_error (nothing could keep
// the value). Errors of the bridge reach the caller unchanged, a value that could not be written to
// disk included (FileSystemError from Set; it stays in memory). Main thread only.
#include <memory>

#include "engine/platform/SharedPreferences.h"
#include "secure_storage/api/AbstractSecureStorage.h"

namespace qmodules::secure_storage {

class AndroidSecureStorage final : public AbstractSecureStorage {
  public:
    static constexpr const char* PreferencesName = "SecureStorage";

    // Throws std::invalid_argument for a null bridge.
    AndroidSecureStorage(bool isLoggingEnabled, std::shared_ptr<engine::platform::IApplicationBridge> bridge);

    void Initialize() override;

  protected:
    void DisposeInternal() override;
    void SetInternal(const std::string& key, const std::string& value) override;
    std::optional<std::string> GetInternal(const std::string& key) override;
    bool ContainsInternal(const std::string& key) override;

  private:
    std::shared_ptr<engine::platform::IApplicationBridge> _bridge;
    std::shared_ptr<engine::platform::ISharedPreferences> _sharedPreferences;
};

}  // namespace qmodules::secure_storage
