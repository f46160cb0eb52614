#pragma once
// A user-properties tracker: watches one source of facts about the player, keeps them in a small
// data object and publishes each change through UserPropertiesService. The storage handler saves
// the object as the line "<Name>:<GetJson()>" of "user_properties_data" and hands it back at start.
#include <string>

namespace qmodules::user_properties {

class AbstractUserPropertiesTracker {
  public:
    virtual ~AbstractUserPropertiesTracker() = default;

    // The tracker's key in the stored record; fixed, non-empty, without ':' or line breaks.
    virtual std::string Name() const = 0;
    // Single-line JSON of the tracker's data; empty when there is nothing to store.
    virtual std::string GetJson() = 0;
    // Overwrites the data from stored JSON; throws std::invalid_argument, changing nothing, when the
    // text does not fit the data.
    virtual void FromJson(const std::string& json) = 0;
    // Called by the storage handler right before GetJson on every save.
    virtual void OnBeforeJsonProcessing() {}
    // Called by the storage handler right after FromJson took stored data at start, so that the
    // tracker can publish what it restored.
    virtual void OnDataRestored() {}
};

}  // namespace qmodules::user_properties
