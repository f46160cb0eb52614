#pragma once
// A scripted HTTP or HTTPS server on 127.0.0.1 for tests: register handlers on Routes(), Start(),
// point requests at BaseUrl(). Every request is recorded before it is routed. A handler may call
// Stall() to hold its response until ReleaseStalls() or the server's destruction, which also
// stops the server and joins its thread. Handlers run on the server's threads.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/TestLoop.h"

namespace engine::testkit {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;
    std::string body;

    std::string Param(const std::string& key) const {
        auto it = params.find(key);
        return it == params.end() ? std::string() : it->second;
    }
    bool HasParam(const std::string& key) const { return params.count(key) > 0; }
};

class LoopbackHttpServer {
  public:
    LoopbackHttpServer();                                                         // plain http
    LoopbackHttpServer(const std::string& certFile, const std::string& keyFile);  // https
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& Routes() { return *_server; }
    void Start();
    int Port() const { return _port; }
    // "http://127.0.0.1:<port>" (or https); `host` replaces the address in the text only.
    std::string BaseUrl(const std::string& host = "127.0.0.1") const;

    // Called from a handler: blocks until released.
    void Stall();
    void ReleaseStalls();

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();

  private:
    std::unique_ptr<httplib::Server> _server;
    bool _https = false;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _releasing = false;
    std::vector<RecordedRequest> _requests;
};

// A loopback port on which nothing listens (connections are refused).
int UnusedLoopbackPort();

// A self-signed certificate and its key, written as PEM files into `directory`, valid for the
// given DNS names and IP addresses.
struct TestCertificate {
    std::string certFile;
    std::string keyFile;
};
TestCertificate MakeSelfSignedCertificate(const std::string& directory,
                                          const std::vector<std::string>& dnsNames,
                                          const std::vector<std::string>& ipAddresses);

// Runs frames (sleeping a little between them, since network work takes real time) until `done`
// holds or `limit` of real time has passed; answers whether `done` held.
bool RunFramesUntil(TestLoop& loop, const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace engine::testkit
