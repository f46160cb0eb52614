#pragma once
// A user-properties proxy for tests: writes "<name> <type> <key>=<value>" ("<type> <key>=<value>"
// without a name; "remove" for a removal) for every call into a journal, which proxies may share
// to show their order, or throws when told to.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "user_properties/api/IUserPropertiesProxy.h"

namespace qmodules::user_properties::testing {

using Journal = std::vector<std::string>;

class RecordingUserPropertiesProxy final : public IUserPropertiesProxy {
  public:
    using IUserPropertiesProxy::SetUserProperty;

    explicit RecordingUserPropertiesProxy(std::string name = "", std::shared_ptr<Journal> journal = nullptr)
        : journal(journal ? std::move(journal) : std::make_shared<Journal>()), _name(std::move(name)) {}

    void SetUserProperty(const std::string& key, bool value) override {
        Record("bool", key, value ? "true" : "false");
    }
    void SetUserProperty(const std::string& key, double value) override {
        Record("double", key, Number(value));
    }
    void SetUserProperty(const std::string& key, float value) override {
        Record("float", key, Number(value));
    }
    void SetUserProperty(const std::string& key, std::int32_t value) override {
        Record("int", key, std::to_string(value));
    }
    void SetUserProperty(const std::string& key, std::int64_t value) override {
        Record("long", key, std::to_string(value));
    }
    void SetUserProperty(const std::string& key, const std::string& value) override {
        Record("string", key, value);
    }
    void RemoveUserProperty(const std::string& key) override { Record("remove", key, nullptr); }

    // Throws on the n-th call from now (1 = the next one), once.
    int throwOnCall = 0;
    std::shared_ptr<Journal> journal;

  private:
    static std::string Number(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    void Record(const char* type, const std::string& key, const std::string& value) {
        Record(type, key, &value);
    }
    void Record(const char* type, const std::string& key, const std::string* value) {
        if (throwOnCall > 0 && --throwOnCall == 0) throw std::runtime_error("backend down");
        journal->push_back((_name.empty() ? "" : _name + " ") + type + " " + key +
                           (value ? "=" + *value : ""));
    }
    std::string _name;
};

}  // namespace qmodules::user_properties::testing
