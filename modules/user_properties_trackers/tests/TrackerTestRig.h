#pragma once
// What the tracker suites share: a session record in memory, and a started user-properties service
// whose recording proxy notes every published property.
#include <memory>
#include <string>
#include <vector>

#include "module_testkit/StoreRig.h"
#include "session_data/api/ISessionData.h"
#include "user_properties/api/UserPropertiesServiceFactory.h"
#include "user_properties/api/UserPropertiesStorageHandlerFactory.h"

namespace trackerstest {

class MemoryRecord final : public qmodules::session_data::ISessionData {
  public:
    std::int32_t GetSessionNumber() const override { return number; }
    void SetSessionNumber(std::int32_t v) override { number = v; }
    bool GetIsCompleted() const override { return completed; }
    void SetIsCompleted(bool v) override { completed = v; }
    float GetSessionDuration() const override { return duration; }
    void SetSessionDuration(float v) override { duration = v; }
    std::int64_t GetStartTimeUtc() const override { return start; }
    void SetStartTimeUtc(std::int64_t v) override { start = v; }
    std::int64_t GetEndTimeUtc() const override { return end; }
    void SetEndTimeUtc(std::int64_t v) override { end = v; }
    void RequestSave() override {}

    std::int32_t number = 0;
    bool completed = false;
    float duration = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// Notes "<key>=<value>" for every property it is given.
class PublishedProperties final : public qmodules::user_properties::IUserPropertiesProxy {
  public:
    using IUserPropertiesProxy::SetUserProperty;
    void SetUserProperty(const std::string& k, bool v) override { Note(k, v ? "true" : "false"); }
    void SetUserProperty(const std::string& k, double v) override { Note(k, Number(v)); }
    void SetUserProperty(const std::string& k, float v) override { Note(k, Number(v)); }
    void SetUserProperty(const std::string& k, std::int32_t v) override { Note(k, std::to_string(v)); }
    void SetUserProperty(const std::string& k, std::int64_t v) override { Note(k, std::to_string(v)); }
    void SetUserProperty(const std::string& k, const std::string& v) override { Note(k, v); }
    void RemoveUserProperty(const std::string& k) override { Note(k, "<removed>"); }

    std::vector<std::string> lines;

  private:
    static std::string Number(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    void Note(const std::string& key, const std::string& value) { lines.push_back(key + "=" + value); }
};

// The store, a handler and a service; Start hands the service the recording proxy.
struct UserPropertiesRig {
    UserPropertiesRig()
        : handler(qmodules::user_properties::UserPropertiesStorageHandlerFactory::Create(
              store.store, store.flowTracker, {})),
          service(qmodules::user_properties::UserPropertiesServiceFactory::Create(handler, {})) {}
    ~UserPropertiesRig() { handler->Dispose(); }

    void Start() { service->Initialize({published}); }

    module_testkit::StoreRig store;
    std::shared_ptr<qmodules::user_properties::UserPropertiesStorageHandler> handler;
    std::shared_ptr<qmodules::user_properties::UserPropertiesService> service;
    std::shared_ptr<PublishedProperties> published = std::make_shared<PublishedProperties>();
};

}  // namespace trackerstest
