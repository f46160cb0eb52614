#pragma once
// UserPropertiesService: where trackers set user properties. Until Initialize, each value waits in
// the map of its type (a later value for a key replaces the earlier one; the same key may wait in
// several typed maps); Initialize replays them to every proxy, proxy by proxy, bool, double, float,
// int, long and string values in that order, each map in the order its keys were first stored.
// Afterwards every value goes straight to every proxy, in proxy order. There is no way back.
//
// A proxy error during the replay leaves the service uninitialised with its values still held, and
// the proxies of that call are not kept, so a retried Initialize hands each proxy over once. Errors
// of proxies reach the caller. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/IDisposable.h"
#include "user_properties/api/IUserPropertiesProxy.h"
#include "user_properties/configuration/UserPropertiesConfiguration.h"
#include "user_properties/implementation/DeferredProperties.h"
#include "value_logger/api/Logger.h"

namespace qmodules::user_properties {

class UserPropertiesStorageHandler;

class UserPropertiesService final : public engine::IDisposable {
  public:
    // Throws std::invalid_argument for a null storage handler.
    UserPropertiesService(std::shared_ptr<UserPropertiesStorageHandler> storageHandler,
                          UserPropertiesConfiguration configuration);
    ~UserPropertiesService() override;
    UserPropertiesService(const UserPropertiesService&) = delete;
    UserPropertiesService& operator=(const UserPropertiesService&) = delete;

    void SetUserProperty(const std::string& key, bool value);
    void SetUserProperty(const std::string& key, double value);
    void SetUserProperty(const std::string& key, float value);
    void SetUserProperty(const std::string& key, std::int32_t value);
    void SetUserProperty(const std::string& key, std::int64_t value);
    void SetUserProperty(const std::string& key, std::string value);
    // Text literals are text, not bool; a null pointer is the empty text.
    void SetUserProperty(const std::string& key, const char* value);

    // Before Initialize: forgets the key in every typed map; afterwards: removes it at every proxy.
    void RemoveUserProperty(const std::string& key);

    // Appends the proxies (a null one throws std::invalid_argument), replays the waiting values,
    // drops the maps and the storage handler's loaded data. A second call only warns.
    void Initialize(std::vector<std::shared_ptr<IUserPropertiesProxy>> proxies);

    // Forgets the proxies (they are not disposed) and drops the maps still held.
    void Dispose() override;

    bool IsInitialized() const { return _isInitialized; }
    std::size_t ProxyCount() const { return _proxies.size(); }

  private:
    template <class T>
    void Set(DeferredProperties<T>& deferred, const std::string& key, const T& value);
    void Replay(IUserPropertiesProxy& proxy) const;
    void ReleaseMaps();

    std::vector<std::shared_ptr<IUserPropertiesProxy>> _proxies;
    std::shared_ptr<UserPropertiesStorageHandler> _storageHandler;
    value_logger::Logger _logger;
    DeferredProperties<bool> _deferredBoolProperties;
    DeferredProperties<double> _deferredDoubleProperties;
    DeferredProperties<float> _deferredFloatProperties;
    DeferredProperties<std::int32_t> _deferredIntProperties;
    DeferredProperties<std::int64_t> _deferredLongProperties;
    DeferredProperties<std::string> _deferredStringProperties;
    bool _isInitialized = false;
};

}  // namespace qmodules::user_properties
