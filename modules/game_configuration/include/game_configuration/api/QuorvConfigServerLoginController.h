#pragma once
// Gets this installation's client id from the configuration server (once: it is stored in the
// stored preferences, which are not saved here; the loader's save of a download takes it along)
// and asks for the current data version. Initialize starts the login at once; OnLogin or
// OnLoginError follows in a later frame (never both, and neither once `token` is cancelled). Ids
// and versions are taken as the server sends them; one longer than its bound is a login error.
// Main thread only; made through std::make_shared.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/HttpClient.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "game_configuration/configuration/QuorvConfigServerSettings.h"

namespace qmodules::game_configuration {

class QuorvConfigServerLoginController
    : public std::enable_shared_from_this<QuorvConfigServerLoginController> {
  public:
    static constexpr const char* CACHED_CLIENT_ID_KEY = "QUORV_CACHED_CLIENT_ID";

    std::function<void(const std::string& clientId, const std::string& dataVersion)> OnLogin;
    std::function<void(int code, const std::string& message)> OnLoginError;

    const std::string& clientId() const { return m_clientId; }
    const std::string& dataVersion() const { return m_dataVersion; }

    void Initialize(std::shared_ptr<const QuorvConfigServerSettings> settings,
                    std::function<void(const std::string&, const std::string&)> onLogin,
                    std::function<void(int, const std::string&)> onLoginError,
                    engine::tasks::CancellationToken token = {});
    // Deletes the stored client id, without saving the stored preferences.
    void ClearUserCache();

  private:
    static engine::tasks::Task<void> Login(std::shared_ptr<QuorvConfigServerLoginController> self,
                                           engine::tasks::CancellationToken token);
    engine::http::HttpRequest MakeRequest(engine::http::HttpMethod method, std::string url) const;
    // The body of a successful response within `maxLength`; otherwise the failure is reported
    // through OnLoginError and nothing is answered.
    std::optional<std::string> TakeToken(const engine::http::HttpResponse& response, std::size_t maxLength,
                                         const char* what);
    std::string GetClientId();
    void SetClientId(const std::string& id);
    void Fail(int code, const std::string& message);

    std::string m_clientId;
    std::string m_dataVersion;
    std::shared_ptr<const QuorvConfigServerSettings> m_settings;
};

}  // namespace qmodules::game_configuration
