#pragma once
// The app-analytics service's client library, as the app-analytics proxy calls it: the library's
// default client checks (and fixes) its platform dependencies asynchronously, switches analytics
// collection, sets the user id and logs events with or without parameters of three kinds.
//
// A binding implements this over the real library and is installed as the default client at
// composition (DefaultClient::Set). Configuration and events are called on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/tasks/Task.h"
#include "sdk/api/DefaultInstance.h"

namespace sdk::app_analytics {

// The outcome of the dependency check; only Available lets the library work.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdating = 5,
    UnavailableUpdateRequired = 6,
    UnavailableOther = 7,
};
std::string_view EnumName(DependencyStatus status);

// One event parameter: a name and a text, a 64-bit integer or a double.
class Parameter {
  public:
    using Value = std::variant<std::string, std::int64_t, double>;

    Parameter(std::string name, std::string value) : _name(std::move(name)), _value(std::move(value)) {}
    Parameter(std::string name, std::int64_t value) : _name(std::move(name)), _value(value) {}
    Parameter(std::string name, double value) : _name(std::move(name)), _value(value) {}

    const std::string& Name() const { return _name; }
    const Value& GetValue() const { return _value; }

  private:
    std::string _name;
    Value _value;
};

class IAppAnalyticsClient {
  public:
    virtual ~IAppAnalyticsClient() = default;

    // May finish on another thread; the task resumes its awaiter on the main thread's frame loop.
    virtual engine::tasks::Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void LogEvent(const std::string& name) = 0;
};

// The library's default client: null until the composition installs one.
using DefaultClient = api::DefaultInstance<IAppAnalyticsClient>;
inline std::shared_ptr<IAppAnalyticsClient> GetDefaultClient() {
    return DefaultClient::Get();
}
// The default client, or std::logic_error when none is installed.
inline std::shared_ptr<IAppAnalyticsClient> RequireDefaultClient() {
    return DefaultClient::Require("the app-analytics library");
}

}  // namespace sdk::app_analytics
