#pragma once
// HTTP requests driven by the frame loop. SendAsync starts a transfer and returns a task that
// completes on the main thread, in a later frame, with the response; the client polls its transfers
// once per frame from a routine on the scheduler that runs only while transfers are in flight, so
// no request blocks a frame.
//
// Safety: TLS peer and host verification are always on; only https addresses are accepted unless
// the options allow plain http (loopback tests); redirects are followed only to https addresses,
// and only as many as the options allow. Every setting of the library is checked: a request whose
// settings the library refuses is not sent and fails as a connection error naming the setting.
// Every request has a connect time-out and a total one (its own, or the client's), and fails as a
// connection error once either has passed. A response body larger than the request's limit (or the
// client's) is refused as it arrives, without keeping more of it, as a data-processing error.
//
// Lifetime: destroying the client, cancelling a request's token or shutting the scheduler down
// ends the affected requests with OperationCanceledException. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace engine::http {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;         // sent for POST
    std::string contentType;  // for POST; "application/x-www-form-urlencoded" when empty
    std::vector<std::pair<std::string, std::string>> headers;
    int timeoutSeconds = 0;            // 0: the client's total time-out
    std::size_t maxResponseBytes = 0;  // 0: the client's limit
};

enum class HttpResult {
    Success,              // a response arrived with a status below 400
    ConnectionError,      // no usable response: refused, unreachable, time-out, TLS or redirect refusal
    ProtocolError,        // a response with an error status (400 and above)
    DataProcessingError,  // the response arrived but could not be taken in
};

// Why a request failed, where the reason matters to a caller more than the library's wording.
enum class HttpFailure {
    None,             // success, or an error status from the server
    TlsVerification,  // the server's certificate or its host name could not be verified
    TimedOut,
    TooLarge,  // the body exceeded the request's limit
    Other,
};

struct HttpResponse {
    HttpResult result = HttpResult::ConnectionError;
    HttpFailure failure = HttpFailure::Other;
    long responseCode = 0;  // the last HTTP status received; 0 when none arrived
    std::string body;
    std::string error;  // empty on success; the reason otherwise
    std::string url;    // the address that was asked for
};

struct HttpClientOptions {
    // Accept http:// addresses as well (for a loopback test server). Redirects stay https-only.
    bool allowPlainHttp = false;
    // An additional certificate authority bundle (PEM) to trust instead of the system's.
    std::string caFile;
    long maxRedirects = 5;
    // The largest response body a request takes unless it sets a limit of its own.
    std::size_t maxResponseBytes = 16 * 1024 * 1024;
    // How long a connection may take to be made, and a whole request when it sets no time-out of
    // its own. Both must be positive.
    int connectTimeoutSeconds = 10;
    int timeoutSeconds = 60;
};

class HttpClient {
  public:
    // Throws std::invalid_argument for a time-out that is not positive or a negative redirect limit.
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request at once. Needs a running frame-loop scheduler. A request that cannot
    // start (bad address, scheme not allowed) completes without waiting, as a connection error.
    tasks::Task<HttpResponse> SendAsync(HttpRequest request, tasks::CancellationToken token = {});

    std::size_t InFlightCount() const;
    // Drives the transfers and completes the finished ones; the client's own routine calls it
    // every frame, so callers normally never need to.
    void Poll();

    // Tests: while alive, the library refuses the setting named `option` ("CURLOPT_MAXREDIRS") in
    // every request that any client starts, as a library built without it would.
    class ScopedRefusedOption {
      public:
        explicit ScopedRefusedOption(std::string option);
        ~ScopedRefusedOption();
        ScopedRefusedOption(const ScopedRefusedOption&) = delete;
        ScopedRefusedOption& operator=(const ScopedRefusedOption&) = delete;
    };

    struct Impl;

  private:
    std::shared_ptr<Impl> _impl;
};

// Percent-encodes a query value: everything but A-Z a-z 0-9 - _ . ~ becomes %XX.
std::string EscapeQueryValue(std::string_view value);

}  // namespace engine::http
