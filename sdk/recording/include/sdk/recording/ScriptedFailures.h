#pragma once
// Failures a test scripts into a stand-in library: FailNext(call, n, message) makes the next n
// calls of that name throw ServiceError before they have any effect. Thread-safe.
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace sdk::recording {

// The error a stand-in library raises for a scripted failure.
class ServiceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScriptedFailures {
  public:
    explicit ScriptedFailures(std::string service) : _service(std::move(service)) {}

    // n <= 0 withdraws what is scripted for `call`.
    void FailNext(const std::string& call, int count, std::string message = "scripted failure") {
        std::lock_guard lock(_mutex);
        if (count <= 0) {
            _scripted.erase(call);
            return;
        }
        _scripted[call] = {count, std::move(message)};
    }

    // Throws the failure scripted for `call`, if one is due.
    void ThrowIfScripted(const std::string& call) {
        std::string message;
        {
            std::lock_guard lock(_mutex);
            auto it = _scripted.find(call);
            if (it == _scripted.end()) return;
            message = it->second.second;
            if (--it->second.first <= 0) _scripted.erase(it);
        }
        throw ServiceError(_service + "." + call + ": " + message);
    }

  private:
    std::string _service;
    std::mutex _mutex;
    std::map<std::string, std::pair<int, std::string>> _scripted;
};

}  // namespace sdk::recording
