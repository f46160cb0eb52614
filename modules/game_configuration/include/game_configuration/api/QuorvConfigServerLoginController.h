#pragma once
// Gets this installation's client id from the configuration server (once: it is stored, and the
// stored preferences are saved whenever it is set or deleted) and asks for the current data
// version. Initialize starts the login at once; OnLogin or OnLoginError follows in a later frame
// (never both, and neither once `token` is cancelled). Ids and versions from the server are
// accepted only when short and of plain characters; anything else is a login error. Main thread
// only; made through std::make_shared.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    void ClearUserCache();

  private:
    static engine::tasks::Task<void> Login(std::shared_ptr<QuorvConfigServerLoginController> self,
                                           engine::tasks::CancellationToken token);
    engine::http::HttpRequest MakeRequest(engine::http::HttpMethod method, std::string url) const;
    // The trimmed body of a successful response when it is valid; otherwise the failure is reported
    // through OnLoginError and nothing is answered.
    std::optional<std::string> TakeToken(const engine::http::HttpResponse& response,
                                         bool (*isValid)(std::string_view), const char* what);
    std::string GetClientId();
    void SetClientId(const std::string& id);
    void Fail(int code, const std::string& message);

    std::string m_clientId;
    std::string m_dataVersion;
    std::shared_ptr<const QuorvConfigServerSettings> m_settings;
};

}  // namespace qmodules::game_configuration
