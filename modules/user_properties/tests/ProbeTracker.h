/*
 * Gives the tests a tracker with one integer, one float and one optional text. Calls from the
 * storage handler append "<name> before", "<name> json" or "<name> restored" to a journal that
 * several trackers can share, so a test can check the order across trackers.
 */
#pragma once
// A tracker over a small data class that notes, in a journal, when the storage handler calls it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "user_properties/api/TypedAbstractUserPropertiesTracker.h"

namespace userpropertiestest {

struct ProbeData {
    std::int32_t count = 0;
    float seconds = 0;
    std::optional<std::string> label;

    // Fixes the member order the tests expect in the stored text: count, seconds, label.
    static auto JsonFields() {
        using qmodules::user_properties::JsonField;
        return std::make_tuple(JsonField("count", &ProbeData::count),
                               JsonField("seconds", &ProbeData::seconds),
                               JsonField("label", &ProbeData::label));
    }
};

class ProbeTracker final : public qmodules::user_properties::TypedAbstractUserPropertiesTracker<ProbeData> {
  public:
    ProbeTracker(std::string name, std::shared_ptr<std::vector<std::string>> journal)
        : _name(std::move(name)), _journal(std::move(journal)) {}

    std::string Name() const override { return _name; }
    std::string GetJson() override {
        _journal->push_back(_name + " json");
        // Empty text makes the handler leave this tracker out of the record; the call is still in
        // the journal.
        return storesNothing ? std::string() : TypedAbstractUserPropertiesTracker::GetJson();
    }
    void OnBeforeJsonProcessing() override { _journal->push_back(_name + " before"); }
    void OnDataRestored() override { _journal->push_back(_name + " restored"); }

    // Lets a test change the data from outside before a save.
    ProbeData& Mutable() { return Data; }
    bool storesNothing = false;

  private:
    std::string _name;
    std::shared_ptr<std::vector<std::string>> _journal;
};

}  // namespace userpropertiestest
