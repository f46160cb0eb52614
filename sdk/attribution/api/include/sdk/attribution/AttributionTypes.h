/*
 * Carries settings and events to the attribution library and reports back from it, as plain
 * values. A configuration starts from its token and environment, is completed through the setters,
 * and is then read through the getters by the library's start call. Nothing here checks its values
 * or takes a lock, so fill an object before sharing it between threads.
 */
#pragma once
// The attribution library's records: its start-up configuration, an event, and an attribution
// report.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdk::attribution {

enum class Environment { Sandbox, Production };
enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

std::string_view EnumName(Environment environment);
std::string_view EnumName(LogLevel level);

// One attribution report: who brought the installation.
struct AttributionRecord {
    std::string trackerToken;
    std::string trackerName;
    std::string network;
    std::string campaign;
    std::string adgroup;
    std::string creative;
    std::string clickLabel;
    std::string costType;
    // Empty means that no amount was given, which is distinct from an amount of 0.0: the two
    // compare unequal.
    std::optional<double> costAmount;
    std::string costCurrency;
    std::string fbInstallReferrer;

    // Compares all fields, so a difference in clickLabel alone makes two reports different. A
    // field added to the record joins the comparison by itself.
    bool operator==(const AttributionRecord&) const = default;
};

struct UrlStrategy {
    std::vector<std::string> domains;
    bool useSubdomains = false;
    bool isDataResidency = false;
};

class AttributionConfig {
  public:
    // Called on the library's own thread.
    using AttributionCallback = std::function<void(const AttributionRecord&)>;

    AttributionConfig(std::string appToken, Environment environment)
        : _appToken(std::move(appToken)), _environment(environment) {}

    void SetLogLevel(LogLevel level) { _logLevel = level; }
    void SetSendInBackground(bool enabled) { _sendInBackground = enabled; }
    void SetCostDataInAttribution(bool enabled) { _costDataInAttribution = enabled; }
    void SetAttConsentWaitingInterval(int seconds) { _attConsentWaitingInterval = seconds; }
    void SetExternalDeviceId(std::string id) { _externalDeviceId = std::move(id); }
    void SetAttributionChangedCallback(AttributionCallback callback) { _callback = std::move(callback); }
    // Replaces the whole strategy. Even an empty domain list leaves a strategy set, because the
    // optional then holds a value.
    void SetUrlStrategy(std::vector<std::string> domains, bool useSubdomains, bool isDataResidency) {
        _urlStrategy = UrlStrategy{std::move(domains), useSubdomains, isDataResidency};
    }

    // The getters that return references point into this object, so copy whatever must outlive it.
    const std::string& AppToken() const { return _appToken; }
    Environment GetEnvironment() const { return _environment; }
    LogLevel GetLogLevel() const { return _logLevel; }
    bool SendInBackground() const { return _sendInBackground; }
    bool CostDataInAttribution() const { return _costDataInAttribution; }
    int AttConsentWaitingInterval() const { return _attConsentWaitingInterval; }
    const std::string& ExternalDeviceId() const { return _externalDeviceId; }
    // Empty until a callback is set; test it before calling, since an empty std::function throws
    // std::bad_function_call.
    const AttributionCallback& Callback() const { return _callback; }
    const std::optional<UrlStrategy>& GetUrlStrategy() const { return _urlStrategy; }

  private:
    std::string _appToken;
    Environment _environment;
    LogLevel _logLevel = LogLevel::Info;
    bool _sendInBackground = false;
    bool _costDataInAttribution = false;
    int _attConsentWaitingInterval = 0;
    std::string _externalDeviceId;
    AttributionCallback _callback;
    std::optional<UrlStrategy> _urlStrategy;
};

class AttributionEvent {
  public:
    explicit AttributionEvent(std::string eventToken) : _eventToken(std::move(eventToken)) {}

    // Appends without looking for the key, so duplicates stay in the order added: ("a", "1") and
    // then ("a", "2") give two pairs, and the reader of the list decides what they mean.
    void AddCallbackParameter(std::string key, std::string value) {
        _callbackParameters.emplace_back(std::move(key), std::move(value));
    }

    const std::string& EventToken() const { return _eventToken; }
    const std::vector<std::pair<std::string, std::string>>& CallbackParameters() const {
        return _callbackParameters;
    }

  private:
    std::string _eventToken;
    std::vector<std::pair<std::string, std::string>> _callbackParameters;
};

}  // namespace sdk::attribution
