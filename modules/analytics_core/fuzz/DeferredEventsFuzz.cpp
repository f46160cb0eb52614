// Arbitrary bytes as the stored deferred-events record, read directly and restored through the
// deferred-events storage from the running store. Properties: reading never throws; the events it
// keeps are written to a record that reads back to the same events with nothing skipped, and that
// record is a fixed point; the restore puts the last stored events (at most a full queue) at the
// front in their stored order and deletes the record, or keeps an unreadable record aside as it
// was; and the next pause stores exactly what the queue holds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analytics_core/implementation/DeferredEventConverter.h"
#include "analytics_core/implementation/DeferredEventsQueue.h"
#include "analytics_core/implementation/DeferredEventsStorage.h"
#include "application_flow_tracker/api/FlowTracker.h"
#include "engine/testing/FuzzInput.h"
#include "persistent_storage/testing/StoreRig.h"

using engine::testkit::FuzzRequire;
using qmodules::analytics_core::DeferredEvent;
using qmodules::analytics_core::DeferredEventConverter;
using qmodules::analytics_core::DeferredEventsQueue;
using qmodules::analytics_core::DeferredEventsStorage;
using qmodules::persistent_storage::OperationResult;
using qmodules::persistent_storage::testing::StoreRig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const auto text = engine::testkit::FuzzText(data, size);
    const auto direct = DeferredEventConverter::Read(text);
    if (direct.isReadable && !direct.isNull) {
        const std::string written = DeferredEventConverter::Write(direct.events);
        const auto again = DeferredEventConverter::Read(written);
        FuzzRequire(again.isReadable && !again.isNull && again.skipped.empty(),
                    "a written record reads whole");
        FuzzRequire(again.events.size() == direct.events.size(), "every kept event is written");
        FuzzRequire(DeferredEventConverter::Write(again.events) == written,
                    "a written record is a fixed point");
    }

    StoreRig rig;
    const std::string key(DeferredEventsStorage::StorageKey);
    rig.PutFuzzedValue(key, text);
    const std::string bytes = rig.fileSystem->ReadAll(rig.store->GetFilePath(key));
    const OperationResult read = rig.Read(key);  // what the storage will be handed
    const auto stored = DeferredEventConverter::Read(read.Content);

    auto flowTracker = std::make_shared<qmodules::application_flow_tracker::FlowTracker>(false);
    auto queue = std::make_shared<DeferredEventsQueue>(false);
    auto storage = std::make_shared<DeferredEventsStorage>(queue, flowTracker, rig.store);
    storage->Initialize(false);
    rig.Await(storage->RestoreEventsAsync({}));

    std::vector<DeferredEvent> restored;
    queue->CopyEventsTo(restored);
    const std::string corrupt = rig.store->GetCorruptFilePath(key);
    if (read.IsCompleted && stored.isReadable && !stored.isNull) {
        const std::size_t kept = std::min(stored.events.size(), DeferredEventsQueue::MaxQueueSize);
        const std::vector<DeferredEvent> last(stored.events.end() - static_cast<std::ptrdiff_t>(kept),
                                              stored.events.end());
        FuzzRequire(DeferredEventConverter::Write(restored) == DeferredEventConverter::Write(last),
                    "the last stored events come back in their order");
        FuzzRequire(rig.Read(key) == OperationResult(false, ""), "a restored record is deleted");
    } else {
        FuzzRequire(restored.empty(), "an unreadable record restores nothing");
        if (!read.Content.empty() && !(read.IsCompleted && stored.isNull)) {
            FuzzRequire(rig.fileSystem->Exists(corrupt) && rig.fileSystem->ReadAll(corrupt) == bytes,
                        "an unreadable record is kept aside as it was");
        }
    }

    queue->EnqueueEvent(qmodules::analytics_core::AnalyticsEventData("after_restore"),
                        static_cast<qmodules::analytics_core::ConsumerType>(1));
    rig.Await(flowTracker->HandlePauseInterruption(true));
    std::vector<DeferredEvent> queued;
    queue->CopyEventsTo(queued);
    const OperationResult saved = rig.Read(key);
    FuzzRequire(saved.IsCompleted && saved.Content == DeferredEventConverter::Write(queued),
                "a pause stores what the queue holds");
    storage->Dispose();
    return 0;
}
