/*
 * Loads the game config from the server, with the cached copy and then the default resource as
 * fallbacks. SetupAnyLoading creates the state of a load, and StartServerLoad logs in with it; the
 * login yields a client id and a data version, which decide between the cache and a download. A
 * config that parses is handed on through the parser's Report. Callbacks and the download check
 * IsCurrent before they act, so a newer load silences an older one.
 */
#include "game_configuration/api/QuorvConfigServerDataLoader.h"

#include "engine/assets/EmbeddedFiles.h"
#include "engine/core/MainThread.h"
#include "engine/prefs/StoredPreferences.h"
#include "game_configuration/api/WebRequestHelper.h"
#include "game_configuration/implementation/ConfigServerAddresses.h"
#include "game_configuration/implementation/GameConfigDebug.h"
#include "game_configuration/implementation/SettingsReference.h"

namespace qmodules::game_configuration {

namespace addresses = server_addresses;
using engine::prefs::StoredPreferences;

// The login callbacks and the download use this object through its pointer, so the load in flight
// is cancelled before the object goes away.
QuorvConfigServerDataLoader::~QuorvConfigServerDataLoader() {
    if (m_load) m_load->cancel.Cancel();
}

std::string QuorvConfigServerDataLoader::GetServerUrl(QuorvConfigServerSettings::EServerType type,
                                                      const QuorvConfigServerSettings& settings) {
    // BaseUrl reads only the type and the two origins, so a temporary with these is enough to ask
    // for a server other than the selected one.
    QuorvConfigServerSettings chosen;
    chosen.selectedServerType = type;
    chosen.productionServerOrigin = settings.productionServerOrigin;
    chosen.developmentServerOrigin = settings.developmentServerOrigin;
    return addresses::BaseUrl(chosen);
}

const GeneratedFileSettings& QuorvConfigServerDataLoader::FileNames() const {
    static const GeneratedFileSettings defaults;
    return m_fileSettings ? *m_fileSettings : defaults;
}

// Must run before StartServerLoad, which takes the state returned here. The state owns the parser,
// so each load parses into its own.
QuorvConfigServerDataLoader::State QuorvConfigServerDataLoader::SetupAnyLoading(
    std::unique_ptr<IGenericServerDataParser> parser) {
    if (m_load) m_load->cancel.Cancel();  // the newer load supersedes the one in flight
    auto state = std::make_shared<LoadState>();
    state->cachedDataVersion = StoredPreferences::Instance().GetString(CACHED_DATA_VERSION_KEY);
    state->parser = std::move(parser);
    m_load = state;
    return state;
}

// A state stops being current when a newer load replaces m_load or when its own cancellation is
// requested.
bool QuorvConfigServerDataLoader::IsCurrent(const State& state) const {
    return state == m_load && !state->cancel.IsCancellationRequested();
}

void QuorvConfigServerDataLoader::StartServerLoad(const State& state) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!m_configServerSettings) {
        // Missing settings take the same path as a failed login, so a cached or default config can
        // still be delivered.
        OnLoginError(state, 0, "Invalid Config Server Settings");
        return;
    }
    // Each load gets a new controller, so Initialize cannot overwrite the settings and callbacks
    // of an earlier login that is still running.
    m_loginController = std::make_shared<QuorvConfigServerLoginController>();
    // The controller stores the callbacks for as long as it lives, so they hold the state weakly.
    // Once a superseded state has been released, lock() gives null and the callback does nothing.
    std::weak_ptr<LoadState> weak = state;
    m_loginController->Initialize(
        m_configServerSettings,
        [this, weak](const std::string& clientId, const std::string& dataVersion) {
            if (auto s = weak.lock(); s && IsCurrent(s)) OnLogin(s, clientId, dataVersion);
        },
        [this, weak](int code, const std::string& message) {
            if (auto s = weak.lock(); s && IsCurrent(s)) OnLoginError(s, code, message);
        },
        state->cancel.Token());
}

void QuorvConfigServerDataLoader::OnLogin(const State& state, const std::string& clientId,
                                          const std::string& dataVersion) {
    state->clientId = clientId;
    state->dataVersion = dataVersion;
    // With "1.4" cached, a server answer of "1.4" uses the cache and "1.5" starts a download. A
    // download also starts when the versions match but neither the cached nor the default config
    // can be loaded.
    if (state->cachedDataVersion != state->dataVersion || !TryLoadCachedConfig(state)) {
        engine::tasks::Forget(LoadConfigFromServer(state));
    }
}

void QuorvConfigServerDataLoader::OnLoginError(const State& state, int code, const std::string& message) {
    GameConfigDebug::LogError("Login Error: " + std::to_string(code) + " :: " + message);
    Fallback(state);
}

// The state is taken by value so that the coroutine frame owns a share of it. A reference to the
// caller's pointer could dangle once the coroutine is suspended.
engine::tasks::Task<void> QuorvConfigServerDataLoader::LoadConfigFromServer(State state) {
    GameConfigDebug::Log("DownloadConfig");
    // This reference is used only before the co_await; Deserialize may replace the settings object
    // during the wait.
    const QuorvConfigServerSettings& settings = *m_configServerSettings;
    engine::http::HttpRequest request{engine::http::HttpMethod::Get,
                                      addresses::ConfigUrl(settings, state->dataVersion, state->clientId)};
    request.timeoutSeconds = settings.EffectiveRequestTimeout();
    request.maxResponseBytes = settings.EffectiveMaxResponseBytes();
    // The real URL carries the client id, so the log line of the request and the error text use
    // this masked copy.
    const std::string logUrl = addresses::MaskClientId(request.url);
    engine::http::HttpResponse response;
    try {
        response = co_await WebRequestHelper::SendRequest(request, state->cancel.Token(), logUrl);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // superseded or the loader is gone: touch nothing
    }
    // A newer load may have started during the wait; a late response is then dropped without being
    // cached or reported.
    if (!IsCurrent(state)) co_return;
    RequestOutcome outcome = WebRequestHelper::Classify(response, " :: url: " + logUrl);
    if (outcome.success) {
        OnGameConfig(state, outcome.body);
    } else {
        OnGameConfigError(state, outcome.code, outcome.message);
    }
}

void QuorvConfigServerDataLoader::OnGameConfig(const State& state, const std::string& body) {
    std::string error;
    // Parsing comes before storing, so a body that the parser refuses does not replace the last
    // usable cached config.
    if (!state->parser->TryParse(body, error)) {
        GameConfigDebug::LogError("Couldn't use the game config from the server, it was not cached: " +
                                  error);
        Fallback(state);
        return;
    }
    auto& prefs = StoredPreferences::Instance();
    prefs.SetString(CACHED_GAME_CONFIG_KEY, body);
    // The version is stored together with its body, because OnLogin takes a matching version as
    // proof that the cached body is up to date.
    prefs.SetString(CACHED_DATA_VERSION_KEY, state->dataVersion);
    prefs.Save();
    GameConfigDebug::Log("Returning Qourv server config");
    state->parser->Report();
}

void QuorvConfigServerDataLoader::OnGameConfigError(const State& state, int code,
                                                    const std::string& message) {
    GameConfigDebug::LogError("Couldn't load game config from server: erroCorde = " + std::to_string(code) +
                              " :: " + message);
    Fallback(state);
}

void QuorvConfigServerDataLoader::Fallback(const State& state) {
    if (TryLoadCachedConfig(state)) return;
    // Reached only when both the cached and the default config have failed, since
    // TryLoadCachedConfig tries the default one itself.
    if (OnConfigDataLoadError) OnConfigDataLoadError();
}

// True means that some config was reported, not necessarily the cached one: with no cache, or an
// unusable one, the result is that of the default config.
bool QuorvConfigServerDataLoader::TryLoadCachedConfig(const State& state) {
    auto& prefs = StoredPreferences::Instance();
    if (!prefs.HasKey(CACHED_GAME_CONFIG_KEY)) return TryLoadDefaultConfig(state);
    std::string error;
    if (!state->parser->TryParse(prefs.GetString(CACHED_GAME_CONFIG_KEY), error)) {
        // Unusable as it stands: drop it so that the next load downloads a fresh one.
        GameConfigDebug::LogError("The cached game config is unusable and was deleted: " + error);
        ClearConfigCache();
        return TryLoadDefaultConfig(state);
    }
    GameConfigDebug::Log("Returning Cached config");
    state->parser->Report();
    return true;
}

// The last resort, which changes no preferences: a default config is never written to the cache,
// so it cannot pass for a downloaded one.
bool QuorvConfigServerDataLoader::TryLoadDefaultConfig(const State& state) {
    const std::string path = GeneratedFileSettings::GetResourcePath(FileNames().m_configName);
    std::optional<std::string> text = engine::assets::TextResources::Load(path);
    if (!text) {
        GameConfigDebug::LogError("Couldn't find '" + path + "' file on a Resource folder");
        return false;
    }
    std::string error;
    if (!state->parser->TryParse(*text, error)) {
        GameConfigDebug::LogError("Couldn't read '" + path + "': " + error);
        return false;
    }
    GameConfigDebug::Log("Returning Default config");
    state->parser->Report();
    return true;
}

// Both keys have to go together. If the version stayed behind, the next login could find it equal
// to the server's and settle for the default config instead of downloading.
void QuorvConfigServerDataLoader::ClearConfigCache() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& prefs = StoredPreferences::Instance();
    prefs.DeleteKey(CACHED_GAME_CONFIG_KEY);
    prefs.DeleteKey(CACHED_DATA_VERSION_KEY);
    prefs.Save();
}

void QuorvConfigServerDataLoader::ClearUserCache() {
    // No load may have run yet. A controller without settings is enough here, since clearing
    // touches only the preferences.
    if (!m_loginController) m_loginController = std::make_shared<QuorvConfigServerLoginController>();
    m_loginController->ClearUserCache();
}

bool QuorvConfigServerDataLoader::IsValid(std::vector<std::string>& messages) const {
    messages.clear();
    std::vector<std::string> nested;
    if (!m_configServerSettings || !m_configServerSettings->IsValid(nested)) {
        messages.emplace_back("Invalid Config Server Settings");
    }
    // One nested list serves both checks because each IsValid clears it first. File settings are
    // required here even though FileNames can do without them.
    if (!m_fileSettings || !m_fileSettings->IsValid(nested)) messages.emplace_back("Invalid File settings");
    return messages.empty();
}

void QuorvConfigServerDataLoader::Deserialize(const nlohmann::json& fields) {
    // A reference that yields nothing leaves the settings already held in place.
    if (auto s = ReadSettingsReference<QuorvConfigServerSettings>(fields, "m_configServerSettings")) {
        m_configServerSettings = std::move(s);
    }
    if (auto f = ReadSettingsReference<GeneratedFileSettings>(fields, "m_fileSettings"))
        m_fileSettings = std::move(f);
}

}  // namespace qmodules::game_configuration
