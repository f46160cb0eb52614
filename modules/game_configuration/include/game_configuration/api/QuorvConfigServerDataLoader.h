#pragma once
// The configuration-server road: log in (client id, data version), then deliver the cached
// configuration when the server's data version is the cached one, else download it. Whatever
// fails falls back to the cached configuration, then to the built-in one (Configs/GameConfig);
// OnConfigDataLoadError is raised only when nothing could be delivered.
//
// A downloaded text is read and checked before it is cached; one that is not a usable
// configuration is not cached and counts as a failed download. Every request has the settings'
// time-out. Stored player preferences: "QUORV_CACHED_GAME_CONFIG " (the text) and
// "QUORV_CACHED_DATA_VERSION" (its version), plus the client id (see the login controller).
//
// One load at a time: starting any load while another is in flight supersedes it; the older
// load's requests are cancelled and it delivers nothing, caches nothing and raises nothing.
// Destroying the loader ends its load the same way. Each load call returns at once; the callback
// runs in a later frame, or before the call returns for the cache and default loads. A settings
// asset ("class": "QuorvConfigServerDataLoader", with "m_configServerSettings" and "m_fileSettings"
// as keys of settings assets or inline). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "game_configuration/api/ADataLoader.h"
#include "game_configuration/api/IGenericServerDataParser.h"
#include "game_configuration/api/QuorvConfigServerLoginController.h"
#include "game_configuration/configuration/GeneratedFileSettings.h"
#include "game_configuration/configuration/QuorvConfigServerSettings.h"

namespace qmodules::game_configuration {

class QuorvConfigServerDataLoader : public ADataLoader {
  public:
    static constexpr const char* CACHED_GAME_CONFIG_KEY = "QUORV_CACHED_GAME_CONFIG ";
    static constexpr const char* CACHED_DATA_VERSION_KEY = "QUORV_CACHED_DATA_VERSION";

    std::function<void()> OnConfigDataLoadError;
    std::shared_ptr<QuorvConfigServerSettings> m_configServerSettings;
    std::shared_ptr<GeneratedFileSettings> m_fileSettings;

    QuorvConfigServerDataLoader() = default;
    QuorvConfigServerDataLoader(const QuorvConfigServerDataLoader&) = delete;
    QuorvConfigServerDataLoader& operator=(const QuorvConfigServerDataLoader&) = delete;
    ~QuorvConfigServerDataLoader() override;

    template <ConfigType T>
    void LoadAsync(std::function<void(std::shared_ptr<T>)> onConfigDataLoaded) {
        StartServerLoad(SetupAnyLoading(std::make_unique<JsonDataParser<T>>(std::move(onConfigDataLoaded))));
    }
    template <ConfigType T>
    void LoadCachedDataAsync(std::function<void(std::shared_ptr<T>)> onConfigDataLoaded) {
        TryLoadCachedConfig(
            SetupAnyLoading(std::make_unique<JsonDataParser<T>>(std::move(onConfigDataLoaded))));
    }
    template <ConfigType T>
    void LoadDefaultDataAsync(std::function<void(std::shared_ptr<T>)> onConfigDataLoaded) {
        TryLoadDefaultConfig(
            SetupAnyLoading(std::make_unique<JsonDataParser<T>>(std::move(onConfigDataLoaded))));
    }

    // Deletes the cached configuration and its data version, and saves the stored preferences.
    void ClearConfigCache();
    // Deletes the stored client id, without saving the stored preferences.
    void ClearUserCache();

    bool IsValid(std::vector<std::string>& messages) const override;
    void Deserialize(const nlohmann::json& fields) override;

    // "<origin of the server type>/configuration-feeder".
    static std::string GetServerUrl(QuorvConfigServerSettings::EServerType type,
                                    const QuorvConfigServerSettings& settings);

  private:
    struct LoadState {
        std::unique_ptr<IGenericServerDataParser> parser;
        std::string clientId;
        std::string dataVersion;
        std::string cachedDataVersion;
        engine::tasks::CancellationTokenSource cancel;
    };
    using State = std::shared_ptr<LoadState>;

    State SetupAnyLoading(std::unique_ptr<IGenericServerDataParser> parser);
    void StartServerLoad(const State& state);
    bool IsCurrent(const State& state) const;
    void OnLogin(const State& state, const std::string& clientId, const std::string& dataVersion);
    void OnLoginError(const State& state, int code, const std::string& message);
    engine::tasks::Task<void> LoadConfigFromServer(State state);
    void OnGameConfig(const State& state, const std::string& body);
    void OnGameConfigError(const State& state, int code, const std::string& message);
    void Fallback(const State& state);
    bool TryLoadCachedConfig(const State& state);
    bool TryLoadDefaultConfig(const State& state);
    const GeneratedFileSettings& FileNames() const;

    State m_load;
    std::shared_ptr<QuorvConfigServerLoginController> m_loginController;
};

}  // namespace qmodules::game_configuration
