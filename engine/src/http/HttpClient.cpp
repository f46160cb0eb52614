/*
 * Runs HTTP requests on the main thread without blocking it, using curl's multi interface.
 * SendAsync checks the address, lets Prepare build a Transfer, puts it in a map keyed by its curl
 * handle and awaits its completion; one Pump coroutine polls each frame while the map has entries.
 * Completing a transfer may run caller code that sends, cancels or destroys the client. A transfer
 * therefore leaves the map before it is completed, and the shared Impl can outlive the HttpClient.
 */
#include "engine/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/MainThread.h"
#include "engine/tasks/Awaiters.h"
#include "engine/tasks/CompletionSource.h"

namespace engine::http {
namespace {

void GlobalInitOnce() {
    static std::once_flag once;
    // If the initialisation throws, call_once leaves the flag unset, so the next client tries
    // again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("the HTTP library could not be initialised");
        }
    });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Holds what curl only points to during a transfer: the header list, the request body, the error
// buffer and the callbacks' user pointer. It must not move in memory while curl runs, hence the
// unique_ptr around it.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string requestBody;
    std::string body;
    std::string statusLine;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    tasks::CompletionSource<HttpResponse> completion;

    ~Transfer() {
        // The handle goes before the header list it refers to. It must have left the multi handle
        // by then.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Compares with the room left, so no sum can overflow: with a limit of 100 and 90 bytes held,
    // 11 more are refused and 10 fit. The min keeps the subtraction from wrapping below zero.
    if (n > t->maxBody - std::min(t->maxBody, t->body.size())) {
        t->tooLarge = true;
        return 0;  // stops the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

HttpFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return HttpFailure::TlsVerification;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::TimedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::TooLarge;
        default:
            return HttpFailure::Other;
    }
}

// After a redirect each response brings its own status line and the last one stays. The data has
// no closing null, so its length comes from size * count, and returning any other number would
// stop the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    if (StartsWith(line, "http/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        static_cast<Transfer*>(user)->statusLine = std::string(line);
    }
    return size * count;
}

// The setting that ScopedRefusedOption makes the library refuse (main thread only).
std::string& RefusedOption() {
    static std::string name;
    return name;
}

HttpResponse Failure(std::string url, std::string error) {
    HttpResponse r;
    r.result = HttpResult::ConnectionError;
    r.error = std::move(error);
    r.url = std::move(url);
    return r;
}

// Moves the body out of the transfer, so it may be called only once for each.
HttpResponse ResponseOf(Transfer& t, CURLcode code) {
    HttpResponse r;
    r.url = t.url;
    r.body = std::move(t.body);
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    if (code == CURLE_OK) {
        r.failure = HttpFailure::None;
        // To curl a 404 is a completed transfer, so the split is made here: 399 is still a
        // Success, 400 a ProtocolError that keeps its body.
        if (r.responseCode >= 400) {
            r.result = HttpResult::ProtocolError;
            r.error = t.statusLine.empty() ? "HTTP " + std::to_string(r.responseCode) : t.statusLine;
        } else {
            r.result = HttpResult::Success;
        }
        return r;
    }
    // The buffer has the more exact text, but curl does not fill it for every error.
    r.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    r.failure = FailureOf(code);
    // A refusal by OnBody reaches this point as a plain write error; the flag tells it apart. The
    // part already received is dropped, so no caller takes it for a whole response.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.failure = HttpFailure::TooLarge;
        r.error = "the response is larger than " + std::to_string(t.maxBody) + " bytes: it was refused";
        r.body.clear();
    }
    // Separates a response that could not be taken in from one that did not arrive. Time-outs and
    // certificate errors are thus a ConnectionError, with r.failure naming the kind.
    r.result = (code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING ||
                r.failure == HttpFailure::TooLarge)
                   ? HttpResult::DataProcessingError
                   : HttpResult::ConnectionError;
    return r;
}

}  // namespace

struct HttpClient::Impl : std::enable_shared_from_this<Impl> {
    HttpClientOptions options;
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    bool pumping = false;
    bool closed = false;

    ~Impl() {
        // curl wants every easy handle detached before the multi handle is cleaned up.
        CancelAll();
        if (multi) curl_multi_cleanup(multi);
    }

    void Cancel(CURL* easy) {
        auto it = transfers.find(easy);
        // The request may have finished before its token was cancelled; then there is nothing to
        // do.
        if (it == transfers.end()) return;
        auto transfer = std::move(it->second);
        transfers.erase(it);
        // Detached while the local pointer still owns the transfer; its destructor frees the
        // handle when this method returns.
        curl_multi_remove_handle(multi, easy);
        transfer->completion.TrySetCanceled();
    }

    void CancelAll() {
        // Completing resumes awaiters, which may start or cancel other requests: take one at a time.
        while (!transfers.empty()) Cancel(transfers.begin()->first);
    }

    void Poll() {
        if (transfers.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        // Finished transfers are collected first and completed after curl's message queue is
        // drained, because a resumed awaiter may change the map or the multi handle. Being out of
        // the map, they can no longer be cancelled.
        std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> finished;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = transfers.find(msg->easy_handle);
            if (it == transfers.end()) continue;
            CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
            curl_multi_remove_handle(multi, it->first);
            finished.emplace_back(std::move(it->second), code);
            transfers.erase(it);
        }
        for (auto& [transfer, code] : finished)
            transfer->completion.TrySetResult(ResponseOf(*transfer, code));
    }

    // Takes the shared pointer by value, so the Impl lives as long as the coroutine even when the
    // client is gone. It ends when no transfer is left, and the next SendAsync starts a new one.
    static tasks::Task<void> Pump(std::shared_ptr<Impl> self) {
        self->pumping = true;
        try {
            while (!self->transfers.empty()) {
                co_await tasks::NextFrame();
                self->Poll();
            }
        } catch (const tasks::OperationCanceledException&) {
            // The frame loop is shutting down: nobody will poll again.
            self->CancelAll();
        }
        self->pumping = false;
    }

    // Returns null with the reason in error if the request cannot be built; the half-made Transfer
    // then frees its own handle and list.
    std::unique_ptr<Transfer> Prepare(const HttpRequest& request, std::string& error) {
        auto t = std::make_unique<Transfer>();
        t->url = request.url;
        t->easy = curl_easy_init();
        if (!t->easy) {
            error = "the request could not be created";
            return nullptr;
        }
        CURL* e = t->easy;
        // Fails closed: a setting the library refuses (an https-only rule, a limit, verification)
        // would leave the request less safe than this client promises, so it is not sent.
        std::string refused;
        auto set = [&](CURLoption option, const char* name, auto value) {
            // After the first refusal the remaining settings are skipped, so the message names the
            // one that caused it.
            if (!refused.empty()) return;
            const CURLcode code =
                RefusedOption() == name ? CURLE_UNKNOWN_OPTION : curl_easy_setopt(e, option, value);
            if (code != CURLE_OK) refused = std::string(name) + " (" + curl_easy_strerror(code) + ")";
        };
// #option turns the constant into its own name, the text that RefusedOption is compared with.
#define PEGHERO_SET_OPTION(option, value) set(option, #option, value)
        PEGHERO_SET_OPTION(CURLOPT_URL, t->url.c_str());
        PEGHERO_SET_OPTION(CURLOPT_PRIVATE, static_cast<void*>(t.get()));
        PEGHERO_SET_OPTION(CURLOPT_ERRORBUFFER, static_cast<char*>(t->errorBuffer));
        // Keeps curl from using signals, which would act on the whole process.
        PEGHERO_SET_OPTION(CURLOPT_NOSIGNAL, 1L);
        PEGHERO_SET_OPTION(CURLOPT_PROTOCOLS_STR, options.allowPlainHttp ? "http,https" : "https");
        // allowPlainHttp loosens only the first address: a redirect must lead to https even then.
        PEGHERO_SET_OPTION(CURLOPT_REDIR_PROTOCOLS_STR, "https");
        PEGHERO_SET_OPTION(CURLOPT_FOLLOWLOCATION, 1L);
        PEGHERO_SET_OPTION(CURLOPT_MAXREDIRS, options.maxRedirects);
        PEGHERO_SET_OPTION(CURLOPT_SSL_VERIFYPEER, 1L);
        // With 2 the certificate must also name the host that was asked for.
        PEGHERO_SET_OPTION(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) PEGHERO_SET_OPTION(CURLOPT_CAINFO, options.caFile.c_str());
        PEGHERO_SET_OPTION(CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(options.connectTimeoutSeconds) * 1000L);
        // A request value of 0 or less means the client's default; 30 seconds become 30000
        // milliseconds.
        const int total = request.timeoutSeconds > 0 ? request.timeoutSeconds : options.timeoutSeconds;
        PEGHERO_SET_OPTION(CURLOPT_TIMEOUT_MS, static_cast<long>(total) * 1000L);
        PEGHERO_SET_OPTION(CURLOPT_USERAGENT, "peghero");
        PEGHERO_SET_OPTION(CURLOPT_WRITEFUNCTION, &OnBody);
        PEGHERO_SET_OPTION(CURLOPT_WRITEDATA, static_cast<void*>(t.get()));
        PEGHERO_SET_OPTION(CURLOPT_HEADERFUNCTION, &OnHeader);
        PEGHERO_SET_OPTION(CURLOPT_HEADERDATA, static_cast<void*>(t.get()));
        // OnBody applies the same limit to the bytes that arrive, which covers a server that
        // announces no size.
        t->maxBody = request.maxResponseBytes > 0 ? request.maxResponseBytes : options.maxResponseBytes;
        // Refused before the body arrives when the server announces its size.
        PEGHERO_SET_OPTION(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
        for (const auto& [name, value] : request.headers) {
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        }
        if (request.method == HttpMethod::Post) {
            // curl keeps only a pointer to the post data, so the copy must live in the Transfer.
            // The size is passed separately, which lets the body hold zero bytes.
            t->requestBody = request.body;
            std::string type =
                request.contentType.empty() ? "application/x-www-form-urlencoded" : request.contentType;
            t->headers = curl_slist_append(t->headers, ("Content-Type: " + type).c_str());
            PEGHERO_SET_OPTION(CURLOPT_POST, 1L);
            PEGHERO_SET_OPTION(CURLOPT_POSTFIELDS, t->requestBody.c_str());
            PEGHERO_SET_OPTION(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->requestBody.size()));
        }
        // Set once the list is complete. curl does not take ownership of it; ~Transfer frees it.
        if (t->headers) PEGHERO_SET_OPTION(CURLOPT_HTTPHEADER, t->headers);
#undef PEGHERO_SET_OPTION
        if (!refused.empty()) {
            error = "the HTTP library refused the setting " + refused + ": the request was not sent";
            return nullptr;
        }
        return t;
    }
};

HttpClient::HttpClient(HttpClientOptions options) : _impl(std::make_shared<Impl>()) {
    // To curl a total time-out of 0 means no limit, and so does a redirect limit of -1, so neither
    // gets past this constructor.
    if (options.connectTimeoutSeconds <= 0 || options.timeoutSeconds <= 0) {
        throw std::invalid_argument("An HTTP client needs positive connect and total time-outs");
    }
    if (options.maxRedirects < 0)
        throw std::invalid_argument("An HTTP client needs a redirect limit of 0 or more");
    GlobalInitOnce();
    _impl->options = std::move(options);
    _impl->multi = curl_multi_init();
    if (!_impl->multi) throw std::runtime_error("the HTTP library could not be initialised");
}

HttpClient::~HttpClient() {
    // Set first: cancelling resumes awaiters, and one that tries to send again meets an
    // OperationCanceledException instead of adding a transfer.
    _impl->closed = true;
    _impl->CancelAll();
}

std::size_t HttpClient::InFlightCount() const {
    return _impl->transfers.size();
}

void HttpClient::Poll() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto impl = _impl;  // a completion may destroy this client
    impl->Poll();
}

// The request is taken by value, as the coroutine still needs it after the caller's own copy may
// be gone.
tasks::Task<HttpResponse> HttpClient::SendAsync(HttpRequest request, tasks::CancellationToken token) {
    ENGINE_ASSERT_MAIN_THREAD();
    // This copy keeps the Impl alive if the client is destroyed while the request is awaited.
    std::shared_ptr<Impl> impl = _impl;
    token.ThrowIfCancellationRequested();
    if (impl->closed) throw tasks::OperationCanceledException();
    // Without a scheduler no frame would come to poll the transfer, and the await would never end.
    if (!tasks::Scheduler::Current()) throw std::logic_error("No frame-loop scheduler is running");
    const bool https = StartsWith(request.url, "https://");
    const bool http = StartsWith(request.url, "http://");
    if (!https && !(http && impl->options.allowPlainHttp)) {
        co_return Failure(request.url, "only https addresses are allowed: the request was not sent");
    }
    std::string error;
    auto transfer = impl->Prepare(request, error);
    if (!transfer) co_return Failure(request.url, error);
    // Task and handle are read now because the transfer is moved into the map below.
    auto task = transfer->completion.GetTask();
    CURL* easy = transfer->easy;
    if (curl_multi_add_handle(impl->multi, easy) != CURLM_OK) {
        co_return Failure(request.url, "the request could not be started");
    }
    impl->transfers.emplace(easy, std::move(transfer));
    if (!impl->pumping) tasks::Forget(Impl::Pump(impl));
    // The weak pointer keeps a long-lived token from holding the Impl. The registration is a local
    // of the coroutine, so it lasts until the response is in.
    auto registration = token.Register([weak = std::weak_ptr<Impl>(impl), easy] {
        if (auto i = weak.lock()) i->Cancel(easy);
    });
    co_return co_await task;
}

HttpClient::ScopedRefusedOption::ScopedRefusedOption(std::string option) {
    ENGINE_ASSERT_MAIN_THREAD();
    RefusedOption() = std::move(option);
}

HttpClient::ScopedRefusedOption::~ScopedRefusedOption() {
    // Clears the name rather than bringing back an earlier one, so these scopes do not nest.
    RefusedOption().clear();
}

// Works byte by byte: a space becomes %20, and a two-byte UTF-8 character such as C3 A9 becomes
// %C3%A9. The unsigned type keeps c >> 4 between 0 and 15, inside the digit table.
std::string EscapeQueryValue(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace engine::http
