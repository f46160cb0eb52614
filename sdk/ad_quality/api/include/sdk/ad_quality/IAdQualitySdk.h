#pragma once
// The ad-quality service's client library, as the ad-quality service calls it: a configuration
// record (test mode, log level, start listener, user id) and a start with an app key; the library
// answers the listener with success, or a failure with an error code and a message.
//
// A binding implements this over the real library and is registered in the service context at
// composition. Initialize is called on the main thread; the listener may be answered on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace sdk::ad_quality {

// The library's log levels.
enum class LogLevel : std::int32_t { None = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Verbose = 5 };
std::string_view EnumName(LogLevel level);

enum class InitError : std::int32_t {
    Unknown = 0,
    IllegalAppKey = 1,
    IllegalUserId = 2,
    AlreadyInitialized = 3,
    InternalError = 4,
};
std::string_view EnumName(InitError error);

// The start listener. Called on the library's thread (any thread).
class IInitListener {
  public:
    virtual ~IInitListener() = default;
    virtual void OnInitSuccess() = 0;
    virtual void OnInitFailed(InitError error, const std::string& message) = 0;
};

// The configuration record handed to Initialize.
class Configuration {
  public:
    Configuration& SetTestMode(bool testMode) {
        _testMode = testMode;
        return *this;
    }
    Configuration& SetLogLevel(LogLevel level) {
        _logLevel = level;
        return *this;
    }
    Configuration& SetInitListener(std::shared_ptr<IInitListener> listener) {
        _listener = std::move(listener);
        return *this;
    }
    Configuration& SetUserId(std::string userId) {
        _userId = std::move(userId);
        return *this;
    }
    bool TestMode() const { return _testMode; }
    LogLevel GetLogLevel() const { return _logLevel; }
    const std::shared_ptr<IInitListener>& InitListener() const { return _listener; }
    const std::string& UserId() const { return _userId; }

  private:
    bool _testMode = false;
    LogLevel _logLevel = LogLevel::Info;
    std::shared_ptr<IInitListener> _listener;
    std::string _userId;
};

class IAdQualitySdk {
  public:
    virtual ~IAdQualitySdk() = default;
    // Starts the library; the record's listener hears how it went.
    virtual void Initialize(const std::string& appKey, const Configuration& configuration) = 0;
};

}  // namespace sdk::ad_quality
