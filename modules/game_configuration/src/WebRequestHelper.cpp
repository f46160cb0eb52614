/*
 * Sends requests through one shared HTTP client and sorts the responses into a body or an error
 * message. The client is created on first use and can be replaced with SetClient. SendRequest
 * passes the response on unjudged; callers hand it to Classify afterwards.
 */
#include "game_configuration/api/WebRequestHelper.h"

#include "engine/core/MainThread.h"
#include "game_configuration/implementation/GameConfigDebug.h"

namespace qmodules::game_configuration {

// Number of requests in flight, raised and lowered only in SendRequest.
int WebRequestHelper::m_runnerCounter = 0;

namespace {
std::shared_ptr<engine::http::HttpClient>& ClientSlot() {
    static std::shared_ptr<engine::http::HttpClient> client;
    return client;
}
}  // namespace

std::shared_ptr<engine::http::HttpClient> WebRequestHelper::Client() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& slot = ClientSlot();
    // After SetClient with a null pointer, the next call creates a default client here.
    if (!slot) slot = std::make_shared<engine::http::HttpClient>();
    return slot;
}

void WebRequestHelper::SetClient(std::shared_ptr<engine::http::HttpClient> client) {
    ENGINE_ASSERT_MAIN_THREAD();
    ClientSlot() = std::move(client);
}

engine::tasks::Task<engine::http::HttpResponse> WebRequestHelper::SendRequest(
    engine::http::HttpRequest request, engine::tasks::CancellationToken token, std::string logUrl) {
    GameConfigDebug::Log("SendRequest :: url: " + logUrl);
    auto client = Client();  // held: a test may swap the client while this request is in flight
    ++m_runnerCounter;
    // The destructor lowers the counter when the coroutine ends, including when SendAsync throws
    // on cancellation, so no exit path can leave the count too high.
    struct Count {
        ~Count() { --m_runnerCounter; }
    } count;
    co_return co_await client->SendAsync(std::move(request), std::move(token));
}

// The code is set for every result, so a caller can still report it when it rejects the body of a
// successful response. The body is filled only on success and the message only on failure.
RequestOutcome WebRequestHelper::Classify(const engine::http::HttpResponse& response,
                                          std::string_view urlSuffix) {
    using engine::http::HttpResult;
    RequestOutcome out;
    out.code = static_cast<int>(response.responseCode);
    switch (response.result) {
        case HttpResult::ConnectionError:
            out.message = std::string(NETWORK_ERROR) + response.error + std::string(urlSuffix);
            break;
        case HttpResult::ProtocolError:
            out.message = std::string(HTTP_ERROR) + response.error + std::string(urlSuffix);
            break;
        case HttpResult::Success:
            out.success = true;
            out.body = response.body;
            break;
        default:
            out.message = std::string(OTHER_ERROR) + response.error;
            break;
    }
    return out;
}

}  // namespace qmodules::game_configuration
