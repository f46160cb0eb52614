/*
 * Passes user properties on to a list of proxies and holds back the values that arrive before that
 * list is known. Until Initialize succeeds, values wait in one deferred store per value type, and
 * a removal clears the key from those stores. Initialize replays the stores to the proxies, drops
 * them and the storage handler's loaded data, and sets the flag that turns later calls into direct
 * forwarding. Setting, removing and initializing belong to the main thread.
 */
#include "user_properties/api/UserPropertiesService.h"

#include <stdexcept>

#include "engine/core/MainThread.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"

namespace qmodules::user_properties {

UserPropertiesService::UserPropertiesService(std::shared_ptr<UserPropertiesStorageHandler> storageHandler,
                                             UserPropertiesConfiguration configuration)
    : _storageHandler(std::move(storageHandler)),
      _logger(value_logger::Logger::GetLogger<UserPropertiesService>(configuration.IsLoggingEnabled())) {
    // Tests the member, because the parameter has been moved from by this point.
    if (!_storageHandler) throw std::invalid_argument("UserPropertiesService needs a storage handler");
}

UserPropertiesService::~UserPropertiesService() = default;

template <class T>
void UserPropertiesService::Set(DeferredProperties<T>& deferred, const std::string& key, const T& value) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Before the start the value goes to the store of its own type. The same key in another type's
    // store is left alone, so "session" set as a string and then as an int is replayed as both.
    if (!_isInitialized) {
        deferred.Set(key, value);
        return;
    }
    // Indexes, not iterators: a proxy may cause another value to be set while it runs.
    for (std::size_t i = 0; i < _proxies.size(); ++i) {
        // The copied pointer keeps the proxy alive through the call even if the list is cleared
        // meanwhile.
        auto proxy = _proxies[i];
        proxy->SetUserProperty(key, value);
    }
}

void UserPropertiesService::SetUserProperty(const std::string& key, bool value) {
    Set(_deferredBoolProperties, key, value);
}
void UserPropertiesService::SetUserProperty(const std::string& key, double value) {
    Set(_deferredDoubleProperties, key, value);
}
void UserPropertiesService::SetUserProperty(const std::string& key, float value) {
    Set(_deferredFloatProperties, key, value);
}
void UserPropertiesService::SetUserProperty(const std::string& key, std::int32_t value) {
    Set(_deferredIntProperties, key, value);
}
void UserPropertiesService::SetUserProperty(const std::string& key, std::int64_t value) {
    Set(_deferredLongProperties, key, value);
}
void UserPropertiesService::SetUserProperty(const std::string& key, std::string value) {
    Set(_deferredStringProperties, key, value);
}
void UserPropertiesService::SetUserProperty(const std::string& key, const char* value) {
    // The explicit std::string picks the text overload, where a bare pointer would call this one
    // again; null becomes empty text.
    SetUserProperty(key, std::string(value ? value : ""));
}

void UserPropertiesService::RemoveUserProperty(const std::string& key) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_isInitialized) {
        // The key may wait under several types, so each store is asked to drop it.
        _deferredBoolProperties.Remove(key);
        _deferredDoubleProperties.Remove(key);
        _deferredFloatProperties.Remove(key);
        _deferredIntProperties.Remove(key);
        _deferredLongProperties.Remove(key);
        _deferredStringProperties.Remove(key);
        return;
    }
    for (std::size_t i = 0; i < _proxies.size(); ++i) {
        auto proxy = _proxies[i];
        proxy->RemoveUserProperty(key);
    }
}

// The order of these loops is the order a proxy sees: by type, whatever order the values were set
// in.
void UserPropertiesService::Replay(IUserPropertiesProxy& proxy) const {
    for (const auto& [key, value] : _deferredBoolProperties.Entries()) proxy.SetUserProperty(key, value);
    for (const auto& [key, value] : _deferredDoubleProperties.Entries()) proxy.SetUserProperty(key, value);
    for (const auto& [key, value] : _deferredFloatProperties.Entries()) proxy.SetUserProperty(key, value);
    for (const auto& [key, value] : _deferredIntProperties.Entries()) proxy.SetUserProperty(key, value);
    for (const auto& [key, value] : _deferredLongProperties.Entries()) proxy.SetUserProperty(key, value);
    for (const auto& [key, value] : _deferredStringProperties.Entries()) proxy.SetUserProperty(key, value);
}

void UserPropertiesService::Initialize(std::vector<std::shared_ptr<IUserPropertiesProxy>> proxies) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_isInitialized) {
        _logger.LogWarning("UserPropertiesManager is already initialized");
        return;
    }
    // Checked ahead of the replay, so a null in the list is refused before a proxy has received a
    // value.
    for (const auto& proxy : proxies) {
        if (!proxy) throw std::invalid_argument("A null user-properties proxy cannot be registered");
    }
    _logger.LogInfo("Initializing UserPropertiesManager");

    // The list takes the new proxies only once every proxy has had the replay: after a proxy error
    // the service stays as it was, and a retry hands each proxy over once.
    std::vector<std::shared_ptr<IUserPropertiesProxy>> all = _proxies;
    all.insert(all.end(), proxies.begin(), proxies.end());
    for (const auto& proxy : all) Replay(*proxy);
    _proxies = std::move(all);

    // Reached when no proxy threw; released any earlier, the values would be missing from a retry.
    ReleaseMaps();
    _storageHandler->ReleasePool();
    _isInitialized = true;
    _logger.LogInfo("UserPropertiesManager initialization completed");
}

void UserPropertiesService::ReleaseMaps() {
    _deferredBoolProperties.Release();
    _deferredDoubleProperties.Release();
    _deferredFloatProperties.Release();
    _deferredIntProperties.Release();
    _deferredLongProperties.Release();
    _deferredStringProperties.Release();
}

// Leaves the initialized flag alone: a value set after a started service is disposed goes to an
// empty list and is not stored for later.
void UserPropertiesService::Dispose() {
    _proxies.clear();
    ReleaseMaps();
}

}  // namespace qmodules::user_properties
