#pragma once
// AdQualityService: starts the ad-quality library with the app key, the test mode, the log level and
// the installation token as user id, and completes InitializeAsync with the outcome of the start.
// The library answers its start listener on its own thread; the answer is handed to the main thread
// before the service looks at it (OnAdQualitySdkInitSuccess / OnAdQualitySdkInitFailed), and the
// first answer of a start decides it.
//
// Every call starts the library anew with a new completion source, after a successful start too, but
// a call while a start is pending waits for that start (a new source would leave the first caller
// waiting for ever). An error thrown while the record is built or the library is started completes
// the task with that error.
//
// Held in a std::shared_ptr (the factory makes one); answers arriving after it has gone are dropped.
// Call on the main thread, within a running frame loop.
#include <memory>
#include <string>

#include "ads_quality/configuration/AdQualityConfiguration.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/MainThreadDispatcher.h"
#include "engine/tasks/Task.h"
#include "installation_token/api/InstallationTokenProvider.h"
#include "sdk/ad_quality/IAdQualitySdk.h"
#include "value_logger/api/Logger.h"

namespace qmodules::ads_quality {

class AdQualityService final : public std::enable_shared_from_this<AdQualityService> {
  public:
    // Throws std::invalid_argument for a null token provider or library.
    AdQualityService(AdQualityConfiguration configuration,
                     std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
                     std::shared_ptr<sdk::ad_quality::IAdQualitySdk> library);
    ~AdQualityService();
    AdQualityService(const AdQualityService&) = delete;
    AdQualityService& operator=(const AdQualityService&) = delete;

    engine::tasks::Task<bool> InitializeAsync();
    bool IsInitialized() const { return _initialized; }

    // The start listener's answers, on the main thread.
    void OnAdQualitySdkInitSuccess();
    void OnAdQualitySdkInitFailed(sdk::ad_quality::InitError error, const std::string& message);

  private:
    class InitListener;

    AdQualityConfiguration _configuration;
    std::shared_ptr<installation_token::InstallationTokenProvider> _installationToken;
    value_logger::Logger _logger;
    std::shared_ptr<engine::tasks::CompletionSource<bool>> _initializationCompletionSource;
    std::shared_ptr<sdk::ad_quality::IAdQualitySdk> _library;
    std::shared_ptr<InitListener> _listener;
    bool _initialized = false;
};

}  // namespace qmodules::ads_quality
