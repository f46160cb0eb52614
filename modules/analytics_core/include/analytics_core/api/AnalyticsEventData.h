#pragma once
// AnalyticsEventData: one analytics event, a non-empty name and its parameters. Copies share the
// one parameter map, which goes back to its pool when the last copy lets go of it (Dispose, or
// destruction); so a map is returned at most once, and never while a copy can still see it.
//
// Every AddParameter checks the key first: an empty key throws ArgumentNullError("key") and stores
// nothing. A key that is present has its value replaced in its place. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analytics_core/data/ArgumentNullError.h"
#include "analytics_core/data/ParameterMap.h"

namespace qmodules::analytics_core {

class AnalyticsEventData {
  public:
    // The empty event: no name and no map (what an empty queue hands back).
    AnalyticsEventData() = default;
    // Throws ArgumentNullError("eventName") for an empty name.
    explicit AnalyticsEventData(std::string eventName);

    // Any kind, stored unchanged (null included).
    void AddParameter(std::string_view key, ParameterValue value);
    void AddParameter(std::string_view key, float value) { AddParameter(key, static_cast<double>(value)); }
    void AddParameter(std::string_view key, double value) { Store(key, value); }
    void AddParameter(std::string_view key, long double value) {
        AddParameter(key, static_cast<double>(value));
    }
    void AddParameter(std::string_view key, std::int32_t value) { Store(key, value); }
    void AddParameter(std::string_view key, std::int64_t value) { Store(key, value); }
    void AddParameter(std::string_view key, bool value) { Store(key, value); }
    void AddParameter(std::string_view key, std::string value) { Store(key, std::move(value)); }
    void AddParameter(std::string_view key, std::string_view value) { Store(key, std::string(value)); }
    // Any other object, as a generic JSON value.
    void AddParameter(std::string_view key, nlohmann::ordered_json value) { Store(key, std::move(value)); }
    // A null pointer stores the null value.
    void AddParameter(std::string_view key, const char* value);

    // Lets go of this copy's map; the last copy to do so returns it to the pool.
    void Dispose() { _parameters.reset(); }

    const std::string& EventName() const { return _eventName; }
    // The map itself, shared by every copy (empty once disposed).
    const ParameterMap& GetParameters() const;
    bool HasParameters() const { return _parameters != nullptr; }
    // The shared map, for the views handed to proxies.
    const std::shared_ptr<ParameterMap>& SharedParameters() const { return _parameters; }

  private:
    void Store(std::string_view key, ParameterValue value);

    std::string _eventName;
    std::shared_ptr<ParameterMap> _parameters;
};

}  // namespace qmodules::analytics_core
