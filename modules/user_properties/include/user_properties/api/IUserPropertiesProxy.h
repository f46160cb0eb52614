#pragma once
// A user-properties backend: typed sets and the removal of a named property, on the main thread.
// Errors of the backend reach the caller.
//
// A text literal must reach the string overload: a `const char*` converts to bool before it
// converts to std::string, so the base offers a `const char*` overload. An implementation that
// overrides the virtual ones brings it back into scope with `using IUserPropertiesProxy::SetUserProperty;`.
#include <cstdint>
#include <string>

namespace qmodules::user_properties {

class IUserPropertiesProxy {
  public:
    virtual ~IUserPropertiesProxy() = default;

    virtual void SetUserProperty(const std::string& key, bool value) = 0;
    virtual void SetUserProperty(const std::string& key, double value) = 0;
    virtual void SetUserProperty(const std::string& key, float value) = 0;
    virtual void SetUserProperty(const std::string& key, std::int32_t value) = 0;
    virtual void SetUserProperty(const std::string& key, std::int64_t value) = 0;
    virtual void SetUserProperty(const std::string& key, const std::string& value) = 0;
    virtual void RemoveUserProperty(const std::string& key) = 0;

    // A null pointer is the empty text.
    void SetUserProperty(const std::string& key, const char* value) {
        SetUserProperty(key, std::string(value ? value : ""));
    }
};

}  // namespace qmodules::user_properties
