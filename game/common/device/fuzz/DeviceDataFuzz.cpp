// Arbitrary bytes as the stored device record, parsed directly and loaded through the provider
// from the running store (as one gzip member, as the store keeps it). Properties: parsing throws
// nothing but std::runtime_error; whatever parses is written back to a form that parses to the same
// record, and that form is a fixed point; the provider takes exactly the record that parses, and
// otherwise starts fresh with the stored bytes kept aside, never lost; its next save writes the
// record it holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "device/DeviceDataProvider.h"
#include "engine/testing/FuzzInput.h"
#include "persistent_storage/testing/StoreRig.h"

using engine::testkit::FuzzRequire;
using game::DeviceData;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::testing::StoreRig;

namespace {
std::optional<DeviceData> Parse(std::string_view text) {
    try {
        return game::ParseStoredForm(text);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const auto text = engine::testkit::FuzzText(data, size);
    if (auto parsed = Parse(text)) {
        const std::string stored = game::ToStoredForm(*parsed);
        const auto again = Parse(stored);
        FuzzRequire(again && *again == *parsed, "the stored form reads back as the record");
        FuzzRequire(game::ToStoredForm(*again) == stored, "the stored form is a fixed point");
    }

    StoreRig rig;
    const std::string key(game::DeviceDataProvider::DeviceDataKey);
    rig.PutFuzzedValue(key, text);
    const std::string bytes = rig.fileSystem->ReadAll(rig.store->GetFilePath(key));
    const auto read = rig.Read(key);  // what the provider will be handed
    FuzzRequire(read.IsCompleted || read.Error == qmodules::persistent_storage::OperationError::Undecodable,
                "the record's bytes are read");

    game::DeviceDataProvider provider(rig.store, false);
    rig.Await(provider.InitializeAsync());
    FuzzRequire(!provider.SavesHeldBack(), "a record that was read never holds saves back");
    const auto parsed = read.IsCompleted && !read.Content.empty() ? Parse(read.Content) : std::nullopt;
    const bool fresh = read.IsCompleted && read.Content.empty();
    const std::string corrupt = rig.store->GetCorruptFilePath(key);
    if (parsed || fresh) {
        FuzzRequire(provider.Data() == parsed.value_or(DeviceData{}), "the provider takes the stored record");
        FuzzRequire(!rig.fileSystem->Exists(corrupt), "a readable record stays in place");
    } else {
        FuzzRequire(provider.Data() == DeviceData{}, "an unreadable record gives a fresh one");
        FuzzRequire(rig.fileSystem->Exists(corrupt) && rig.fileSystem->ReadAll(corrupt) == bytes,
                    "an unreadable record is kept aside as it was");
    }

    provider.RequestSave();
    rig.Await(rig.store->ReadAsync("Barrier", OperationPriority::Low));  // runs after the queued save
    const auto saved = rig.Read(key);
    FuzzRequire(saved.IsCompleted && Parse(saved.Content) == provider.Data(),
                "a save writes the record held");
    return 0;
}
