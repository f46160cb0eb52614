/*
 * Records product-analytics calls and holds events and user-property changes in a queue that a
 * successful UploadEvents empties in one go. The other calls go through Record, where a scripted
 * failure throws before anything is recorded or queued. Events may be queued before Initialize,
 * but they wait for an upload made after it. The mutex guards the initialised flag, the count of
 * failing uploads and the queue.
 */
#include "sdk/product_analytics/ProductAnalyticsClient.h"

namespace sdk::product_analytics {

using nlohmann::ordered_json;

ProductAnalyticsClient::ProductAnalyticsClient() = default;

ProductAnalyticsClient::ProductAnalyticsClient(std::shared_ptr<engine::platform::IFileSystem> fileSystem,
                                               std::string dataFolder)
    : _recorder(std::move(fileSystem), recording::CallRecorder::OutboxPath(dataFolder, ServiceName)) {}

void ProductAnalyticsClient::Record(const std::string& call, ordered_json args,
                                    const std::vector<std::string>& secrets) {
    // Must come first: a call scripted to fail then leaves no record, and its caller never reaches
    // the queue or the initialised flag.
    _failures.ThrowIfScripted(call);
    _recorder.Record(call, std::move(args), secrets);
}

void ProductAnalyticsClient::EnableLogging(bool enabled) {
    Record("enableLogging", {{"enabled", enabled}});
}

void ProductAnalyticsClient::Initialize(const std::string& apiKey, const std::string& userId) {
    // The last list names the members to shorten, not the secret values themselves.
    Record("initialize", {{"apiKey", apiKey}, {"userId", userId}}, {"apiKey", "userId"});
    std::lock_guard lock(_mutex);
    _initialized = true;
}

void ProductAnalyticsClient::SetTrackingOptions(const TrackingOptions& options) {
    ordered_json args = ordered_json::object();
    // A name given twice keeps its first position and takes its last value.
    for (const auto& [name, value] : options) args[name] = value;
    Record("setTrackingOptions", std::move(args));
}

void ProductAnalyticsClient::LogEvent(const std::string& eventType, const Properties& eventProperties) {
    ordered_json args = {{"eventType", eventType}, {"eventProperties", eventProperties}};
    // Passes a copy, since the same object is moved into the queue next.
    Record("logEvent", args);
    Enqueue(std::move(args));
}

void ProductAnalyticsClient::LogEvent(const std::string& eventType) {
    ordered_json args = {{"eventType", eventType}};
    Record("logEvent", args);
    Enqueue(std::move(args));
}

void ProductAnalyticsClient::UploadEvents() {
    // Checked here because this call bypasses Record: its outcome is known only after the queue
    // has been handled. A throw leaves the queue and the failure count untouched.
    _failures.ThrowIfScripted("uploadEvents");
    std::size_t sent = 0;
    std::string outcome;
    {
        std::lock_guard lock(_mutex);
        // Tested before the failure count, so an upload before Initialize doesn't use up a
        // scripted failure. Once initialised, with three items queued and FailNextUploads(1), the
        // first upload records "failed" and 0 sent, the second "sent" and 3.
        if (!_initialized) {
            outcome = "not initialized";
        } else if (_failingUploads > 0) {
            --_failingUploads;
            outcome = "failed";
        } else {
            outcome = "sent";
            sent = _queue.size();
            _queue.clear();
        }
    }
    _recorder.Record("uploadEvents", {{"outcome", outcome}, {"sent", sent}});
}

void ProductAnalyticsClient::SetTyped(const std::string& key, const char* type, ordered_json value) {
    ordered_json args = {{"key", key}, {"type", type}, {"value", std::move(value)}};
    Record("setUserProperty", args);
    // The queued change carries no type; only the recorded call does.
    Enqueue({{"identify", "set"}, {"key", key}, {"value", args["value"]}});
}

void ProductAnalyticsClient::SetUserProperty(const std::string& key, bool value) {
    SetTyped(key, "bool", value);
}
void ProductAnalyticsClient::SetUserProperty(const std::string& key, double value) {
    SetTyped(key, "double", value);
}
void ProductAnalyticsClient::SetUserProperty(const std::string& key, float value) {
    // JSON numbers hold a double, so 0.1f is kept as 0.10000000149011612; the type name shows that
    // it came as a float.
    SetTyped(key, "float", value);
}
void ProductAnalyticsClient::SetUserProperty(const std::string& key, std::int32_t value) {
    SetTyped(key, "int", value);
}
void ProductAnalyticsClient::SetUserProperty(const std::string& key, std::int64_t value) {
    SetTyped(key, "long", value);
}
void ProductAnalyticsClient::SetUserProperty(const std::string& key, const std::string& value) {
    SetTyped(key, "string", value);
}
void ProductAnalyticsClient::UnsetUserProperty(const std::string& key) {
    Record("unsetUserProperty", {{"key", key}});
    // Doesn't remove an earlier "set" of the same key from the queue: both wait, in call order.
    Enqueue({{"identify", "unset"}, {"key", key}});
}

void ProductAnalyticsClient::Enqueue(ordered_json item) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(item));
}

bool ProductAnalyticsClient::IsInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

std::size_t ProductAnalyticsClient::QueuedCount() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

// Replaces the count rather than adding to it: 2 and then 1 leaves one failing upload, and 0 ends
// the failures.
void ProductAnalyticsClient::FailNextUploads(int count) {
    std::lock_guard lock(_mutex);
    _failingUploads = count;
}

}  // namespace sdk::product_analytics
