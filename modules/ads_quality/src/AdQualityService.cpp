/*
 * Turns the library's callback-style start into a task. InitializeAsync stores a completion
 * source, passes the library a record carrying the listener and suspends. The listener posts the
 * answer to the main thread, where one of the OnAdQualitySdkInit methods completes the source and
 * the waiting coroutines resume. That source is the only link between a start and its answer,
 * which is why a second start never replaces a pending one.
 */
#include "ads_quality/api/AdQualityService.h"

#include <stdexcept>

#include "ads_quality/api/AdQualityServiceFactory.h"

namespace qmodules::ads_quality {

using engine::tasks::Task;

// The library's listener: posts each answer to the main thread, where the service (if still there)
// takes it. It never owns the service, so the library's thread never holds the last reference.
class AdQualityService::InitListener final : public sdk::ad_quality::IInitListener {
  public:
    InitListener(engine::tasks::MainThreadDispatcher dispatcher, std::weak_ptr<AdQualityService> service)
        : _dispatcher(std::move(dispatcher)), _service(std::move(service)) {}

    void OnInitSuccess() override {
        // Captures a copy of the weak pointer, not the listener, which may be gone when the lambda
        // runs. The locked pointer keeps the service alive through the call.
        _dispatcher.Post([service = _service] {
            if (auto s = service.lock()) s->OnAdQualitySdkInitSuccess();
        });
    }
    void OnInitFailed(sdk::ad_quality::InitError error, const std::string& message) override {
        // The message is copied because the reference may not outlive this callback.
        _dispatcher.Post([service = _service, error, message] {
            if (auto s = service.lock()) s->OnAdQualitySdkInitFailed(error, message);
        });
    }

  private:
    engine::tasks::MainThreadDispatcher _dispatcher;
    std::weak_ptr<AdQualityService> _service;
};

// The logger reads the member _configuration because the parameter has been moved from by then;
// this needs _configuration declared before _logger. The null checks test the members for the same
// reason.
AdQualityService::AdQualityService(
    AdQualityConfiguration configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
    std::shared_ptr<sdk::ad_quality::IAdQualitySdk> library)
    : _configuration(std::move(configuration)),
      _installationToken(std::move(installationToken)),
      _logger(value_logger::Logger::GetLogger<AdQualityService>(_configuration.IsLoggingEnabled())),
      _library(std::move(library)) {
    if (!_installationToken)
        throw std::invalid_argument("AdQualityService needs an installation token provider");
    if (!_library) throw std::invalid_argument("AdQualityService needs the ad-quality library");
}

AdQualityService::~AdQualityService() = default;

Task<bool> AdQualityService::InitializeAsync() {
    // Without a shared owner the listener's weak pointer could never be locked, and the start
    // would wait for ever.
    if (weak_from_this().expired())
        throw std::logic_error("AdQualityService must be held in a std::shared_ptr");
    if (_initializationCompletionSource && !_initializationCompletionSource->IsCompleted()) {
        auto pending = _initializationCompletionSource;  // a second caller waits for the same start
        bool result = co_await pending->GetTask();
        co_return result;
    }
    auto source = std::make_shared<engine::tasks::CompletionSource<bool>>();
    _initializationCompletionSource = source;
    try {
        // One listener serves all starts of this service. If no loop is bound, it stays null and
        // the next call tries again.
        if (!_listener) {
            auto dispatcher = engine::tasks::MainThreadDispatcher::Current();
            if (!dispatcher.IsBound()) throw std::logic_error("No frame-loop scheduler is running");
            _listener = std::make_shared<InitListener>(std::move(dispatcher), weak_from_this());
        }
        sdk::ad_quality::Configuration record = _configuration.ToNativeConfig();
        record.SetInitListener(_listener);
        record.SetUserId(_installationToken->GetToken().Token());
        _library->Initialize(_configuration.AppKey(), record);
    } catch (...) {
        // Completing the source with the error, not just rethrowing it, lets the next call start
        // afresh instead of waiting on this one.
        source->TrySetException(std::current_exception());
    }
    bool result = co_await source->GetTask();
    co_return result;
}

void AdQualityService::OnAdQualitySdkInitSuccess() {
    _logger.LogInfo("Ad quality SDK initialized successfully");
    // False when the start is already decided: a success that follows a failure leaves
    // _initialized as it was.
    if (_initializationCompletionSource && _initializationCompletionSource->TrySetResult(true))
        _initialized = true;
}

void AdQualityService::OnAdQualitySdkInitFailed(sdk::ad_quality::InitError error,
                                                const std::string& message) {
    _logger.LogError("Error: {0}, Message: {1}", error, message);
    if (_initializationCompletionSource) _initializationCompletionSource->TrySetResult(false);
}

std::shared_ptr<AdQualityService> AdQualityServiceFactory::Create(
    const AdQualityConfiguration& configuration,
    std::shared_ptr<installation_token::InstallationTokenProvider> installationToken,
    std::shared_ptr<sdk::ad_quality::IAdQualitySdk> library) {
    return std::make_shared<AdQualityService>(configuration, std::move(installationToken),
                                              std::move(library));
}

}  // namespace qmodules::ads_quality
