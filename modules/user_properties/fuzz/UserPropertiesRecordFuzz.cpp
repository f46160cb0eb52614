// Arbitrary bytes as the stored user-properties record, restored by the storage handler from the
// running store into trackers over the shipped trackers' data classes ("Session", "Common", "Ads").
// Properties: each tracker ends up with exactly what its stored line reads as (the last line of its
// name; nothing from a line that is not JSON or does not fit); the next pause stores what the
// trackers hold; and that record restores the same data and is stored again byte for byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads_user_properties/data/AdsUserPropertiesData.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "engine/testing/FuzzInput.h"
#include "persistent_storage/testing/StoreRig.h"
#include "user_properties/api/TypedAbstractUserPropertiesTracker.h"
#include "user_properties/api/UserPropertiesStorageHandler.h"
#include "user_properties_trackers/data/CommonUserPropertiesData.h"
#include "user_properties_trackers/data/SessionUserPropertiesData.h"

using engine::testkit::FuzzRequire;
using qmodules::persistent_storage::testing::StoreRig;
using qmodules::user_properties::AbstractUserPropertiesTracker;
using qmodules::user_properties::UserPropertiesStorageHandler;

namespace {
// A tracker of one shipped data class under its shipped name; nothing to publish.
template <class T>
class RecordTracker final : public qmodules::user_properties::TypedAbstractUserPropertiesTracker<T> {
  public:
    explicit RecordTracker(std::string name) : _name(std::move(name)) {}
    std::string Name() const override { return _name; }

  private:
    std::string _name;
};

template <class T>
std::string Expected(UserPropertiesStorageHandler& handler, const std::string& name) {
    T data{};
    if (auto line = handler.GetTrackerData(name)) {
        try {
            qmodules::user_properties::ReadJsonFields(*line, data);
        } catch (const std::invalid_argument&) {
            data = T{};
        }
    }
    return qmodules::user_properties::WriteJsonFields(data);
}

struct Launch {
    explicit Launch(StoreRig& rig) : rig(rig) {
        trackers = {
            std::make_shared<RecordTracker<qmodules::user_properties_trackers::SessionUserPropertiesData>>(
                "Session"),
            std::make_shared<RecordTracker<qmodules::user_properties_trackers::CommonUserPropertiesData>>(
                "Common"),
            std::make_shared<RecordTracker<qmodules::ads_user_properties::AdsUserPropertiesData>>("Ads")};
        handler = std::make_shared<UserPropertiesStorageHandler>(
            rig.store, flowTracker, qmodules::user_properties::UserPropertiesConfiguration{});
        rig.Await(handler->Initialize(trackers));
        FuzzRequire(handler->IsSubscribedToPauses(), "the handler listens for pauses once restored");
    }
    ~Launch() { handler->Dispose(); }
    std::vector<std::string> Data() const {
        std::vector<std::string> data;
        for (const auto& tracker : trackers) data.push_back(tracker->GetJson());
        return data;
    }
    std::string Pause() {
        rig.Await(flowTracker->HandlePauseInterruption(true));
        const auto saved = rig.Read(std::string(UserPropertiesStorageHandler::StorageKey));
        FuzzRequire(saved.IsCompleted, "a pause stores the record");
        return saved.Content;
    }

    StoreRig& rig;
    std::shared_ptr<qmodules::application_flow_tracker::FlowTracker> flowTracker =
        std::make_shared<qmodules::application_flow_tracker::FlowTracker>(false);
    std::vector<std::shared_ptr<AbstractUserPropertiesTracker>> trackers;
    std::shared_ptr<UserPropertiesStorageHandler> handler;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    StoreRig rig;
    rig.PutFuzzedValue(std::string(UserPropertiesStorageHandler::StorageKey),
                       engine::testkit::FuzzText(data, size));

    std::vector<std::string> restored;
    std::string record;
    {
        Launch first(rig);
        auto& handler = *first.handler;
        const std::vector<std::string> expected = {
            Expected<qmodules::user_properties_trackers::SessionUserPropertiesData>(handler, "Session"),
            Expected<qmodules::user_properties_trackers::CommonUserPropertiesData>(handler, "Common"),
            Expected<qmodules::ads_user_properties::AdsUserPropertiesData>(handler, "Ads")};
        restored = first.Data();
        FuzzRequire(restored == expected, "each tracker holds what its stored line reads as");
        record = first.Pause();
    }
    Launch second(rig);
    FuzzRequire(second.Data() == restored, "the stored record restores the same data");
    FuzzRequire(second.Pause() == record, "the stored record is a fixed point");
    return 0;
}
