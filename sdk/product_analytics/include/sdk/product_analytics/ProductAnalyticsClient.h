#pragma once
// ProductAnalyticsClient: the local stand-in for the product-analytics client library
// (IProductAnalyticsClient). Nothing goes on the network: every call is recorded
// (sdk/recording/CallRecorder.h; the outbox file is "sdk_outbox/product_analytics.jsonl" in the data
// folder), events and user-property changes wait in the client's queue until UploadEvents sends
// them as one batch, and a scripted upload failure keeps them queued for the next upload. The API
// key and the user id appear in the outbox only by a short prefix. Any call can be scripted to fail
// (Failures()).
//
// Calls are made on the main thread; the client is also safe from other threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "sdk/product_analytics/IProductAnalyticsClient.h"
#include "sdk/recording/CallRecorder.h"
#include "sdk/recording/ScriptedFailures.h"

namespace sdk::product_analytics {

class ProductAnalyticsClient final : public IProductAnalyticsClient {
  public:
    static constexpr const char* ServiceName = "product_analytics";

    // Records in memory only.
    ProductAnalyticsClient();
    // Also writes the outbox under `dataFolder` through `fileSystem`.
    ProductAnalyticsClient(std::shared_ptr<engine::platform::IFileSystem> fileSystem, std::string dataFolder);

    void EnableLogging(bool enabled) override;
    void Initialize(const std::string& apiKey, const std::string& userId) override;
    void SetTrackingOptions(const TrackingOptions& options) override;

    void LogEvent(const std::string& eventType, const Properties& eventProperties) override;
    void LogEvent(const std::string& eventType) override;
    // Sends the queued events and user-property changes as one batch ("upload" in the outbox). Before
    // Initialize nothing is sent: the batch waits.
    void UploadEvents() override;

    using IProductAnalyticsClient::SetUserProperty;
    void SetUserProperty(const std::string& key, bool value) override;
    void SetUserProperty(const std::string& key, double value) override;
    void SetUserProperty(const std::string& key, float value) override;
    void SetUserProperty(const std::string& key, std::int32_t value) override;
    void SetUserProperty(const std::string& key, std::int64_t value) override;
    void SetUserProperty(const std::string& key, const std::string& value) override;
    void UnsetUserProperty(const std::string& key) override;

    // Test side.
    recording::CallRecorder& Recorder() { return _recorder; }
    recording::ScriptedFailures& Failures() { return _failures; }
    bool IsInitialized() const;
    // Events and user-property changes waiting for the next upload.
    std::size_t QueuedCount() const;
    // The next `count` uploads fail: nothing is sent, the queue is kept.
    void FailNextUploads(int count);

  private:
    void Record(const std::string& call, nlohmann::ordered_json args,
                const std::vector<std::string>& secrets = {});
    void SetTyped(const std::string& key, const char* type, nlohmann::ordered_json value);
    void Enqueue(nlohmann::ordered_json item);

    recording::CallRecorder _recorder;
    recording::ScriptedFailures _failures{ServiceName};
    mutable std::mutex _mutex;
    bool _initialized = false;
    int _failingUploads = 0;
    std::vector<nlohmann::ordered_json> _queue;
};

// Installs a stand-in as the library's default client while alive (tests and the game's composition).
using ScopedDefaultClient = DefaultClient::Scoped<ProductAnalyticsClient>;

}  // namespace sdk::product_analytics
