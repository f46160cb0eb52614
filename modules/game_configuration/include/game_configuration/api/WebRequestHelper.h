#pragma once
// Runs the configuration road's HTTP requests on the frame loop through one process-wide client
// (https only, unless a test installs another) and sorts their outcomes into the road's completion
// classes. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "engine/http/HttpClient.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace qmodules::game_configuration {

// The outcome of a request as the road reads it: success with the body, or an error code (the HTTP
// status, 0 when none arrived) and a message behind the prefix of its class.
struct RequestOutcome {
    bool success = false;
    int code = 0;
    std::string message;
    std::string body;
};

class WebRequestHelper {
  public:
    static constexpr std::string_view NETWORK_ERROR = "NetworkError: ";
    static constexpr std::string_view HTTP_ERROR = "HttpError: ";
    static constexpr std::string_view OTHER_ERROR =
        "Download didn't succeed, but also didn't failed correctly: ";

    // The client of every request; made with the default options on first use.
    static std::shared_ptr<engine::http::HttpClient> Client();
    // Replaces the client (tests: a loopback client); null restores a default one on next use.
    static void SetClient(std::shared_ptr<engine::http::HttpClient> client);

    // Logs "SendRequest :: url: " with `logUrl` (the address with anything private masked) and sends
    // the request. Cancelled by `token` with OperationCanceledException.
    static engine::tasks::Task<engine::http::HttpResponse> SendRequest(engine::http::HttpRequest request,
                                                                       engine::tasks::CancellationToken token,
                                                                       std::string logUrl);
    static int RequestsInFlight() { return m_runnerCounter; }

    // Sorts a response into its class; `urlSuffix` (" :: url: <address>") is added to the message
    // of connection and HTTP errors.
    static RequestOutcome Classify(const engine::http::HttpResponse& response,
                                   std::string_view urlSuffix = {});

  private:
    static int m_runnerCounter;
};

}  // namespace qmodules::game_configuration
