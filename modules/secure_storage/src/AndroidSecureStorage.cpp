/*
 * Keeps the values in shared preferences obtained from the bridge, with the preferences pointer
 * serving as the open or closed state that the hooks test. Initialize fills it and DisposeInternal
 * empties it, after which reads find nothing and writes throw.
 */
#include "secure_storage/implementation/AndroidSecureStorage.h"
#include "engine/core/MainThread.h"

#include <exception>
#include <stdexcept>

namespace qmodules::secure_storage {

using engine::platform::IApplicationBridge;

AndroidSecureStorage::AndroidSecureStorage(bool isLoggingEnabled, std::shared_ptr<IApplicationBridge> bridge)
    : _bridge(std::move(bridge)) {
    Logger = value_logger::Logger("AndroidSecureStorage", isLoggingEnabled);
    // Tests the member, since the parameter has already been moved from.
    if (!_bridge) throw std::invalid_argument("AndroidSecureStorage needs an application bridge");
}

void AndroidSecureStorage::Initialize() {
    ENGINE_ASSERT_MAIN_THREAD();
    Logger.LogInfo("Initializing Android SecureStorage...");
    try {
        _sharedPreferences = _bridge->GetSharedPreferences(PreferencesName, IApplicationBridge::ModePrivate);
        Logger.LogInfo("Android SecureStorage initialized successfully.");
        // Reached only once the preferences are held, so a first attempt that throws leaves the
        // store uninitialised.
        SetInitialized(true);
    } catch (const std::exception& e) {
        Logger.LogFatal("Exception during Android SecureStorage initialization: {0}", std::string(e.what()));
        throw;
    }
}

void AndroidSecureStorage::DisposeInternal() {
    _sharedPreferences.reset();
}

void AndroidSecureStorage::SetInternal(const std::string& key, const std::string& value) {
    if (!_sharedPreferences) {
        Logger.LogError("Set operation failed: SecureStorage is not initialized.");
        throw std::logic_error("SecureStorage is not initialized. Call Initialize() first.");
    }
    auto editor = _sharedPreferences->Edit();
    // PutString only stages the value on the editor; Apply commits it, and exceptions from either
    // pass through.
    editor->PutString(key, value).Apply();
}

std::optional<std::string> AndroidSecureStorage::GetInternal(const std::string& key) {
    if (!_sharedPreferences) return std::nullopt;
    // The std::nullopt default keeps a missing key distinct from a stored empty string.
    return _sharedPreferences->GetString(key, std::nullopt);
}

bool AndroidSecureStorage::ContainsInternal(const std::string& key) {
    if (!_sharedPreferences) return false;
    return _sharedPreferences->Contains(key);
}

}  // namespace qmodules::secure_storage
