#include "engine/testing/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace engine::testkit {

LoopbackHttpServer::LoopbackHttpServer() : _server(std::make_unique<httplib::Server>()) {}

LoopbackHttpServer::LoopbackHttpServer(const std::string& certFile, const std::string& keyFile)
    : _server(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), _https(true) {
    if (!_server->is_valid()) throw std::runtime_error("the test TLS server could not load its certificate");
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Threads waiting in Stall have to wake before the stop and the join; a handler still blocked
    // there would keep the server's thread from ending, and the join would hang.
    ReleaseStalls();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

void LoopbackHttpServer::Start() {
    // Runs before routes are looked up, so a request that matches no route is logged too.
    // Unhandled tells httplib to carry on with its normal routing.
    _server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r{req.method, req.path, {req.params.begin(), req.params.end()}, req.body};
        std::lock_guard lock(_mutex);
        _requests.push_back(std::move(r));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Binding is split from listening so that the port is known on the calling thread before the
    // server thread starts.
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("the test server could not bind a loopback port");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Polls up to 2000 times with 1 ms sleeps, so the listener gets at least two seconds to come
    // up before Start returns regardless.
    for (int i = 0; i < 2000 && !_server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string LoopbackHttpServer::BaseUrl(const std::string& host) const {
    return std::string(_https ? "https://" : "http://") + host + ":" + std::to_string(_port);
}

void LoopbackHttpServer::Stall() {
    std::unique_lock lock(_mutex);
    // The predicate covers spurious wake-ups and a release that came first. Nothing here sets the
    // flag back, so after one release later calls return at once.
    _released.wait(lock, [this] { return _releasing; });
}

void LoopbackHttpServer::ReleaseStalls() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so a waiter that has just tested the flag but not yet gone to sleep
        // cannot miss the notification.
        _releasing = true;
    }
    _released.notify_all();
}

// Hands out a copy, so a caller can walk it while server threads go on appending.
std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

void LoopbackHttpServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

int UnusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a free port");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then writes the chosen number into addr in
    // network byte order, hence the ntohs below.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);  // bound but never listening, and now closed: connections are refused
    return ntohs(addr.sin_port);
}

TestCertificate MakeSelfSignedCertificate(const std::string& directory,
                                          const std::vector<std::string>& dnsNames,
                                          const std::vector<std::string>& ipAddresses) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("test certificate: out of memory");
    // X.509 counts versions from zero: 2 means version 3, the one that carries extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago, which tolerates small clock differences, until a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("loopback test"), -1, -1, 0);
    // Issuer equal to subject, together with signing by its own key, makes the certificate
    // self-signed.
    X509_set_issuer_name(cert, name);
    std::string san;
    for (const auto& d : dnsNames) san += (san.empty() ? "" : ",") + std::string("DNS:") + d;
    for (const auto& ip : ipAddresses) san += (san.empty() ? "" : ",") + std::string("IP:") + ip;
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, san},
                              std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
        // Without names there is no list to parse, so the alternative-name extension is left out.
        if (value.empty()) continue;
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (ext) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // Signed last, because the signature covers the extensions added above.
    X509_sign(cert, key, EVP_sha256());

    TestCertificate out{directory + "/cert.pem", directory + "/key.pem"};
    FILE* f = std::fopen(out.certFile.c_str(), "w");
    if (f) {
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    f = std::fopen(out.keyFile.c_str(), "w");
    if (f) {
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

// Tests the condition before the clock, so one that already holds runs no frame. The limit is
// looked at between frames, so a long frame can overrun it; the sleep gives other threads time to
// work.
bool RunFramesUntil(TestLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        loop.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace engine::testkit
