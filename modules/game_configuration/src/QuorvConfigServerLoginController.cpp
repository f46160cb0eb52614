/*
 * Logs in to the configuration server: it makes sure there is a client id, asks for the current
 * data version and hands both to OnLogin. The id comes from the stored preferences or, when none
 * is there, from the server. A failed step reports once through OnLoginError and ends the login; a
 * cancelled login calls neither callback.
 */
#include "game_configuration/api/QuorvConfigServerLoginController.h"

#include <fmt/format.h>

#include "engine/prefs/StoredPreferences.h"
#include "game_configuration/api/WebRequestHelper.h"
#include "game_configuration/implementation/ConfigServerAddresses.h"
#include "game_configuration/implementation/GameConfigDebug.h"

namespace qmodules::game_configuration {

namespace addresses = server_addresses;
using engine::http::HttpMethod;
using engine::http::HttpRequest;

// The controller must be owned by a shared_ptr, since shared_from_this() throws otherwise.
// Settings and callbacks are set before Login starts, because it uses them.
void QuorvConfigServerLoginController::Initialize(
    std::shared_ptr<const QuorvConfigServerSettings> settings,
    std::function<void(const std::string&, const std::string&)> onLogin,
    std::function<void(int, const std::string&)> onLoginError, engine::tasks::CancellationToken token) {
    m_settings = std::move(settings);
    OnLogin = std::move(onLogin);
    OnLoginError = std::move(onLoginError);
    engine::tasks::Forget(Login(shared_from_this(), std::move(token)));
}

// Removes only the stored id; m_clientId keeps its value until the next login sets it.
void QuorvConfigServerLoginController::ClearUserCache() {
    engine::prefs::StoredPreferences::Instance().DeleteKey(CACHED_CLIENT_ID_KEY);
}

std::string QuorvConfigServerLoginController::GetClientId() {
    return engine::prefs::StoredPreferences::Instance().GetString(CACHED_CLIENT_ID_KEY);
}

// Does not save the preferences, so the id reaches their file only with a later save.
void QuorvConfigServerLoginController::SetClientId(const std::string& id) {
    engine::prefs::StoredPreferences::Instance().SetString(CACHED_CLIENT_ID_KEY, id);
    m_clientId = id;
    GameConfigDebug::Log("Client id: " + addresses::MaskId(id));
}

void QuorvConfigServerLoginController::Fail(int code, const std::string& message) {
    if (OnLoginError) OnLoginError(code, message);
}

HttpRequest QuorvConfigServerLoginController::MakeRequest(HttpMethod method, std::string url) const {
    HttpRequest request{method, std::move(url)};
    request.timeoutSeconds = m_settings->EffectiveRequestTimeout();
    request.maxResponseBytes = m_settings->EffectiveMaxResponseBytes();
    return request;
}

// An empty result means the error has been reported already, so the caller just stops. An empty
// body passes. A 129-byte client id sent with status 200 fails with code 200, as the request
// itself succeeded.
std::optional<std::string> QuorvConfigServerLoginController::TakeToken(
    const engine::http::HttpResponse& response, std::size_t maxLength, const char* what) {
    RequestOutcome outcome = WebRequestHelper::Classify(response);
    if (!outcome.success) {
        Fail(outcome.code, outcome.message);
        return std::nullopt;
    }
    if (outcome.body.size() > maxLength) {
        Fail(outcome.code, fmt::format("InvalidResponse: the {} is longer than {} bytes", what, maxLength));
        return std::nullopt;
    }
    return std::move(outcome.body);
}

// The self parameter lives in the coroutine and keeps the controller alive across the waits.
engine::tasks::Task<void> QuorvConfigServerLoginController::Login(
    std::shared_ptr<QuorvConfigServerLoginController> self, engine::tasks::CancellationToken token) {
    const QuorvConfigServerSettings& settings = *self->m_settings;
    try {
        std::string clientId = self->GetClientId();
        if (clientId.empty()) {
            GameConfigDebug::Log("CreateClientId");
            const HttpRequest request = self->MakeRequest(HttpMethod::Post, addresses::ClientIdUrl(settings));
            const auto response = co_await WebRequestHelper::SendRequest(request, token, request.url);
            // Checked after each wait, before the answer is used, so that a cancelled login
            // neither stores an id nor calls back.
            token.ThrowIfCancellationRequested();
            auto issued = self->TakeToken(response, addresses::MAX_CLIENT_ID_LENGTH, "client id");
            if (!issued) co_return;
            // An empty answer is stored too and this login goes on with it, but the next one finds
            // an empty id and asks again.
            self->SetClientId(*issued);
        } else {
            self->m_clientId = clientId;
            GameConfigDebug::Log("Client id: " + addresses::MaskId(clientId));
        }

        GameConfigDebug::Log("DownloadConfigVersion");
        const HttpRequest request = self->MakeRequest(HttpMethod::Get, addresses::DataVersionUrl(settings));
        const auto response = co_await WebRequestHelper::SendRequest(request, token, request.url);
        token.ThrowIfCancellationRequested();
        auto version = self->TakeToken(response, addresses::MAX_DATA_VERSION_LENGTH, "data version");
        if (!version) co_return;
        self->m_dataVersion = *version;
        if (self->OnLogin) self->OnLogin(self->m_clientId, self->m_dataVersion);
    } catch (const engine::tasks::OperationCanceledException&) {
        // Superseded, the loader is gone, or the frame loop is shutting down: nobody waits for us.
    }
}

}  // namespace qmodules::game_configuration
