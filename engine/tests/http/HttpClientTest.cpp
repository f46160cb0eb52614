/*
 * Sends requests through HttpClient to servers on the loopback interface and checks how each
 * ending is reported: a response, an error with its kind, or a cancellation. A typical test
 * registers routes, starts the server, launches Send as a detached task and runs frames of the
 * loop until the Outcome is filled. Where a request must end without the network, the test runs no
 * frames and expects the Outcome at once. Handlers that stall hold their response back until the
 * test calls ReleaseStalls, which it does at its end.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/testing/LoopbackHttpServer.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/TestLoop.h"

using namespace engine;
using namespace engine::http;
using engine::testkit::LoopbackHttpServer;
using engine::testkit::RunFramesUntil;

namespace {

// A client with default options refuses plain http, which the fixture's server speaks, so tests
// that use it need this switch.
HttpClientOptions LoopbackOptions() {
    HttpClientOptions o;
    o.allowPlainHttp = true;
    return o;
}

// Sends one request and keeps its outcome once the task has completed.
struct Outcome {
    // Stays empty after a cancellation, so it may be dereferenced only where a response is
    // expected.
    std::optional<HttpResponse> response;
    bool cancelled = false;
    bool Done() const { return response.has_value() || cancelled; }
};

// The request and the token are taken by value because the coroutine outlives the call that starts
// it. The Outcome is held by reference and must live until the task ends. The client may be
// destroyed earlier: that ends the wait as a cancellation, after which only the Outcome is
// touched.
tasks::Task<void> Send(HttpClient& client, HttpRequest request, Outcome& out,
                       tasks::CancellationToken token = {}) {
    try {
        out.response = co_await client.SendAsync(std::move(request), token);
    } catch (const tasks::OperationCanceledException&) {
        out.cancelled = true;
    }
}

// A loopback port whose listener never accepts and whose queue is full, so that a new connection
// is never made (its handshake goes unanswered) until the client gives up.
class UnansweredLoopbackPort {
  public:
    UnansweredLoopbackPort() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero, so bind picks a free one; getsockname then writes it back into
        // this address, which the connects below reuse.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 0) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("cannot listen on the loopback interface");
        }
        _port = ntohs(address.sin_port);
        // A backlog of 0 can still admit a connection, hence several attempts. The sockets are
        // non-blocking because a connect that finds the queue full would otherwise wait here; for
        // the same reason its result is not looked at.
        for (int i = 0; i < 3; ++i) {  // fill the queue
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            _fillers.push_back(fd);
        }
    }
    ~UnansweredLoopbackPort() {
        for (int fd : _fillers) ::close(fd);
        ::close(_listener);
    }
    int Port() const { return _port; }

  private:
    int _listener = -1;
    int _port = 0;
    // Held open for the life of the object, so that the queue stays full while a client tries to
    // connect.
    std::vector<int> _fillers;
};

// The server is built but not started, so that each test can add its routes first. Clients are
// locals of the test bodies and therefore go before the server and the loop do.
class HttpClientTest : public ::testing::Test {
  protected:
    testkit::TestLoop loop;
    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, Hello) {
    server.Routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hi", "text/plain");
    });
    server.Start();
    HttpClient client(LoopbackOptions());
    Outcome out;
    tasks::Forget(Send(client, {HttpMethod::Get, server.BaseUrl() + "/hello"}, out));
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return out.Done(); }));
    EXPECT_EQ(out.response->result, HttpResult::Success);
    EXPECT_EQ(out.response->responseCode, 200);
    EXPECT_EQ(out.response->body, "hi");
    // A finished request must already be off the client's books when its Outcome is filled.
    EXPECT_EQ(client.InFlightCount(), 0u);
}

TEST_F(HttpClientTest, PostsAFormBodyAndReportsErrorStatuses) {
    server.Routes().Post("/form", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 500;
        res.set_content("echo:" + req.body + ":" + req.get_header_value("Content-Type"), "text/plain");
    });
    server.Start();
    HttpClient client(LoopbackOptions());
    Outcome out;
    // No content type is given, so the echoed header shows the default one that the client adds to
    // a body.
    HttpRequest request{HttpMethod::Post, server.BaseUrl() + "/form", "a=1"};
    tasks::Forget(Send(client, request, out));
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return out.Done(); }));
    // An error status is still a full response: the code and the body are kept, and the error text
    // is the status line.
    EXPECT_EQ(out.response->result, HttpResult::ProtocolError);
    EXPECT_EQ(out.response->responseCode, 500);
    EXPECT_EQ(out.response->error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(out.response->body, "echo:a=1:application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, ConnectionFailuresAndTimeOutsAreConnectionErrorsWithoutStatus) {
    server.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        server.Stall();
        res.set_content("late", "text/plain");
    });
    server.Start();
    HttpClient client(LoopbackOptions());
    Outcome refused, stalled;
    // Nothing listens on this port, so the connection is refused outright rather than timing out.
    tasks::Forget(Send(client,
                       {HttpMethod::Get, "http://127.0.0.1:" + std::to_string(testkit::UnusedLoopbackPort())},
                       refused));
    HttpRequest slow{HttpMethod::Get, server.BaseUrl() + "/stall"};
    // Overrides the client's total time-out for this request alone; the five-second bound below
    // shows that it took effect.
    slow.timeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    tasks::Forget(Send(client, slow, stalled));
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return refused.Done() && stalled.Done(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (auto* o : {&refused, &stalled}) {
        EXPECT_EQ(o->response->result, HttpResult::ConnectionError);
        // No status line was received in either case, which is reported as code 0.
        EXPECT_EQ(o->response->responseCode, 0);
        EXPECT_FALSE(o->response->error.empty());
    }
    EXPECT_EQ(stalled.response->failure, HttpFailure::TimedOut);
    // The handler is still held although its client has given up; it has to be let go before the
    // server is torn down.
    server.ReleaseStalls();
}

TEST_F(HttpClientTest, EveryRequestHasAConnectTimeOutAndATotalOne) {
    server.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        server.Stall();
        res.set_content("late", "text/plain");
    });
    server.Start();
    UnansweredLoopbackPort unanswered;
    struct Case {
        const char* name;
        std::string url;
        int connectTimeout;
        int totalTimeout;
    };
    // Neither request sets a time-out of its own: the client's ends each, long before the other
    // one would.
    const Case cases[] = {
        {"a connection that is never made", "http://127.0.0.1:" + std::to_string(unanswered.Port()) + "/", 1,
         600},
        {"a response that never comes", server.BaseUrl() + "/stall", 600, 1},
    };
    // Each case pairs a limit of 1 second with one of 600. The frames run for at most 30 seconds,
    // so if the wrong limit were the one in force, the wait would fail instead of lasting ten
    // minutes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClientOptions options = LoopbackOptions();
        options.connectTimeoutSeconds = c.connectTimeout;
        options.timeoutSeconds = c.totalTimeout;
        HttpClient client(options);
        Outcome out;
        tasks::Forget(Send(client, {HttpMethod::Get, c.url}, out));
        ASSERT_TRUE(RunFramesUntil(
            loop, [&] { return out.Done(); }, std::chrono::seconds(30)));
        EXPECT_EQ(out.response->result, HttpResult::ConnectionError);
        EXPECT_EQ(out.response->failure, HttpFailure::TimedOut) << out.response->error;
    }
    server.ReleaseStalls();
    // Zero does not mean "no limit": either time-out being zero or negative makes the constructor
    // throw, so no client can exist without both.
    for (auto [connect, total] : {std::pair{0, 60}, std::pair{10, 0}, std::pair{-1, 60}}) {
        HttpClientOptions options;
        options.connectTimeoutSeconds = connect;
        options.timeoutSeconds = total;
        EXPECT_THROW(HttpClient{options}, std::invalid_argument) << connect << " " << total;
    }
}

TEST_F(HttpClientTest, ARequestWhoseSettingsTheLibraryRefusesIsNotSent) {
    server.Routes().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("sent", "text/plain");
    });
    server.Start();
    HttpClientOptions options = LoopbackOptions();
    options.caFile = "/nonexistent/ca.pem";  // set, so that its refusal can be tried; never read
    HttpClient client(options);
    // The settings that keep a request safe; any other is checked the same way.
    for (const char* option :
         {"CURLOPT_PROTOCOLS_STR", "CURLOPT_REDIR_PROTOCOLS_STR", "CURLOPT_FOLLOWLOCATION",
          "CURLOPT_MAXREDIRS", "CURLOPT_SSL_VERIFYPEER", "CURLOPT_SSL_VERIFYHOST", "CURLOPT_CAINFO",
          "CURLOPT_CONNECTTIMEOUT_MS", "CURLOPT_TIMEOUT_MS", "CURLOPT_MAXFILESIZE_LARGE"}) {
        SCOPED_TRACE(option);
        // Makes the named setting count as refused while this object lives. A new one on each pass
        // means that one setting at a time is at fault, and the error text must name it.
        HttpClient::ScopedRefusedOption refused(option);
        Outcome out;
        tasks::Forget(Send(client, {HttpMethod::Get, server.BaseUrl() + "/target"}, out));
        // No frame has run, so Send must have completed within the Forget call.
        ASSERT_TRUE(out.Done());  // refused before anything was sent
        EXPECT_EQ(out.response->result, HttpResult::ConnectionError);
        EXPECT_NE(out.response->error.find(std::string("refused the setting ") + option), std::string::npos)
            << out.response->error;
        EXPECT_NE(out.response->error.find("the request was not sent"), std::string::npos);
    }
    // Checked after the loop, so it covers the requests of all the passes.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(client.InFlightCount(), 0u);
}

TEST_F(HttpClientTest, BodiesBeyondTheLimitAreRefusedAsTheyArrive) {
    // 307200 bytes, three times the smaller limit of 102400 used below.
    const std::string big(300 * 1024, 'x');
    server.Routes().Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "text/plain");  // announces its length
    });
    server.Routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        // Sends the same 307200 bytes as 300 pieces of 1024 without announcing a length, so the
        // client can find the excess only by counting what arrives.
        res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 300; ++i) {
                // A write fails once the client has hung up; returning false then ends the
                // response.
                if (!sink.write(big.data(), 1024)) return false;
            }
            sink.done();
            return true;
        });
    });
    server.Start();
    HttpClient client(LoopbackOptions());
    struct Case {
        const char* path;
        std::size_t limit;
        bool refused;
    };
    // The limit is inclusive: a body of exactly maxResponseBytes is accepted, with or without an
    // announced length.
    const Case cases[] = {{"/sized", 100 * 1024, true},
                          {"/chunked", 100 * 1024, true},
                          {"/sized", big.size(), false},
                          {"/chunked", big.size(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        Outcome out;
        HttpRequest request{HttpMethod::Get, server.BaseUrl() + c.path};
        request.maxResponseBytes = c.limit;
        tasks::Forget(Send(client, request, out));
        ASSERT_TRUE(RunFramesUntil(loop, [&] { return out.Done(); }));
        if (c.refused) {
            EXPECT_EQ(out.response->result, HttpResult::DataProcessingError);
            EXPECT_EQ(out.response->failure, HttpFailure::TooLarge);
            EXPECT_NE(out.response->error.find("larger than 102400 bytes"), std::string::npos)
                << out.response->error;
            // What had arrived before the limit was passed is dropped, so a caller cannot mistake
            // a cut-off body for a whole one.
            EXPECT_TRUE(out.response->body.empty());
        } else {
            EXPECT_EQ(out.response->result, HttpResult::Success);
            EXPECT_EQ(out.response->body, big);
        }
    }
}

TEST_F(HttpClientTest, RefusesPlainHttpUnlessAllowedAndNeverRedirectsToIt) {
    server.Routes().Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(server.BaseUrl() + "/target");
    });
    server.Routes().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("followed", "text/plain");
    });
    server.Start();
    // Default options, so plain http is not allowed.
    HttpClient strict;
    Outcome plain;
    tasks::Forget(Send(strict, {HttpMethod::Get, server.BaseUrl() + "/target"}, plain));
    ASSERT_TRUE(plain.Done());  // refused before anything was sent
    EXPECT_EQ(plain.response->result, HttpResult::ConnectionError);

    // Plain http is allowed here, yet that covers only the address asked for: a redirect to a
    // plain address still ends as a connection error.
    HttpClient loopback(LoopbackOptions());
    Outcome redirected;
    tasks::Forget(Send(loopback, {HttpMethod::Get, server.BaseUrl() + "/redirect"}, redirected));
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return redirected.Done(); }));
    EXPECT_EQ(redirected.response->result, HttpResult::ConnectionError);
    EXPECT_NE(redirected.response->body, "followed");
    // The server's own record shows that neither the strict client nor the redirect got as far as
    // the target.
    for (const auto& r : server.Requests()) EXPECT_NE(r.path, "/target");
}

TEST_F(HttpClientTest, CancellingATokenOrDestroyingTheClientEndsTheRequest) {
    server.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response&) { server.Stall(); });
    server.Start();
    Outcome byToken, byDestruction;
    tasks::CancellationTokenSource source;
    // Held by pointer so that the test can destroy the client while a request is still pending.
    auto client = std::make_unique<HttpClient>(LoopbackOptions());
    tasks::Forget(Send(*client, {HttpMethod::Get, server.BaseUrl() + "/stall"}, byToken, source.Token()));
    tasks::Forget(Send(*client, {HttpMethod::Get, server.BaseUrl() + "/stall"}, byDestruction));
    // Gives both requests a chance to get under way, so that what is ended below is pending work.
    loop.RunFrames(2);
    source.Cancel();
    // No frames run after Cancel: the waiting Send has to be resumed within that call. The second
    // request has no link to this source and stays in flight.
    EXPECT_TRUE(byToken.cancelled);
    EXPECT_EQ(client->InFlightCount(), 1u);
    client.reset();
    // The destructor must end the wait before it returns, since nothing is left afterwards to
    // complete the request.
    EXPECT_TRUE(byDestruction.cancelled);
    server.ReleaseStalls();
}

TEST_F(HttpClientTest, FrameLoopShutdownEndsPendingRequests) {
    server.Routes().Get("/stall", [this](const httplib::Request&, httplib::Response&) { server.Stall(); });
    server.Start();
    HttpClient client(LoopbackOptions());
    Outcome out;
    tasks::Forget(Send(client, {HttpMethod::Get, server.BaseUrl() + "/stall"}, out));
    loop.RunFrames(1);
    // The client is still alive here, so the cancellation comes from the loop alone, and the
    // client must also drop the request from its count.
    loop.Loop().Shutdown();
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(client.InFlightCount(), 0u);
    server.ReleaseStalls();
}

TEST(HttpClientTls, VerifiesThePeerAndTheHostName) {
    const testkit::TempFolder dir{"http-tls"};
    // Names the loopback host both as a name and as an address, so the host check passes and only
    // trust decides between the first two clients.
    const auto cert = testkit::MakeSelfSignedCertificate(dir.Path(), {"localhost"}, {"127.0.0.1"});
    LoopbackHttpServer server(cert.certFile, cert.keyFile);
    server.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    server.Start();
    testkit::TestLoop loop;

    HttpClient systemTrust;  // the self-signed certificate is unknown to the system's authorities
    HttpClientOptions trusting;
    // A self-signed certificate is its own issuer, so naming it as the authority file is enough to
    // make it trusted.
    trusting.caFile = cert.certFile;
    HttpClient withCa(trusting);
    const testkit::TempFolder otherDir{"http-tls-other"};
    // Covers neither localhost nor 127.0.0.1. Its client trusts it as an authority, which leaves
    // the host name as the one reason to refuse.
    const auto otherCert = testkit::MakeSelfSignedCertificate(otherDir.Path(), {"elsewhere.test"}, {});
    HttpClientOptions wrongHost;  // trusted authority, but the certificate names another host
    wrongHost.caFile = otherCert.certFile;

    LoopbackHttpServer otherServer(otherCert.certFile, otherCert.keyFile);
    otherServer.Routes().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    otherServer.Start();
    HttpClient wrongHostClient(wrongHost);

    Outcome unknown, trusted, mismatched;
    tasks::Forget(Send(systemTrust, {HttpMethod::Get, server.BaseUrl() + "/secure"}, unknown));
    tasks::Forget(Send(withCa, {HttpMethod::Get, server.BaseUrl() + "/secure"}, trusted));
    tasks::Forget(Send(wrongHostClient, {HttpMethod::Get, otherServer.BaseUrl() + "/secure"}, mismatched));
    ASSERT_TRUE(RunFramesUntil(loop, [&] { return unknown.Done() && trusted.Done() && mismatched.Done(); }));
    // Refused as verification failures, whatever the library's wording of the reason.
    EXPECT_EQ(unknown.response->result, HttpResult::ConnectionError);
    // The result alone would not do: a refused connection gives ConnectionError too, and only the
    // failure kind shows that verification was the cause.
    EXPECT_EQ(unknown.response->failure, HttpFailure::TlsVerification) << unknown.response->error;
    EXPECT_EQ(mismatched.response->result, HttpResult::ConnectionError);
    EXPECT_EQ(mismatched.response->failure, HttpFailure::TlsVerification) << mismatched.response->error;
    // The body must not reach the caller when the peer failed verification.
    EXPECT_TRUE(mismatched.response->body.empty());
    EXPECT_EQ(trusted.response->result, HttpResult::Success);
    EXPECT_EQ(trusted.response->failure, HttpFailure::None);
    EXPECT_EQ(trusted.response->body, "secret");
}

TEST(EscapeQueryValue, KeepsUnreservedCharactersOnly) {
    EXPECT_EQ(EscapeQueryValue("aZ09-_.~"), "aZ09-_.~");
    // Escaping works byte by byte: "é" is two bytes in UTF-8 and becomes %C3%A9. A space becomes
    // %20, not "+", and "/" is escaped as well, so the value cannot be read as part of the address
    // around it.
    EXPECT_EQ(EscapeQueryValue("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

}  // namespace
