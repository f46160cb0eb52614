// Arbitrary bytes as the files of one key that an earlier run left behind: the main file, the
// temporary file and the journal, read through the running store. Input: the main file, the
// temporary file and the journal, then a line of options, separated by "====" lines. Options: 'm',
// 't', 'j' make the main file, the temporary file and the journal exist; 'z' and 'Z' store the main
// and the temporary file as gzip members of their sections (else as the raw bytes); 'h' and 'c'
// append the right "fileHash" and "contentHash" lines for the temporary file to the journal; 'o'
// makes the temporary file older than the main file; 's' gives the store a 64-byte value limit.
//
// Properties: a read answers a value within the limit as valid UTF-8, no value, or an error of
// the right kind; it settles what it found, so that a second read answers the same; and leftovers
// never keep a later write from succeeding and reading back, nor a delete from leaving nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/Gzip.h"
#include "engine/platform/Md5.h"
#include "engine/testing/FuzzInput.h"
#include "persistent_storage/implementation/StoredText.h"
#include "persistent_storage/testing/StoreRig.h"

using engine::testkit::FuzzRequire;
using qmodules::persistent_storage::OperationError;
using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::OperationResult;
using qmodules::persistent_storage::testing::StoreRig;

namespace {
const std::string kKey = "DeviceData";

void CheckAnswer(const OperationResult& r, std::size_t limit) {
    if (r.IsCompleted) {
        FuzzRequire(r.Error == OperationError::None, "a value comes without an error");
        FuzzRequire(qmodules::persistent_storage::ToValidUtf8(r.Content) == r.Content, "a value is UTF-8");
        FuzzRequire(r.Content.size() <= limit, "a value is within the limit");
    } else if (r.Content.empty()) {
        FuzzRequire(r.Error == OperationError::None, "no value is no error");
    } else {
        FuzzRequire(r.Error == OperationError::Io || r.Error == OperationError::Undecodable,
                    "a failed read says which kind it is");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const auto sections = engine::testkit::FuzzSections(engine::testkit::FuzzText(data, size), 4);
    const std::string_view options = sections[3];
    const auto has = [&](char c) { return options.find(c) != std::string_view::npos; };

    const std::size_t limit =
        has('s') ? 64 : qmodules::persistent_storage::PersistentStorage::DefaultMaxValueBytes;
    StoreRig rig(limit);
    auto& fs = *rig.fileSystem;
    const std::string main = rig.store->GetFilePath(kKey);
    const std::string temp = rig.store->GetTempFilePath(kKey);
    const std::string journal = rig.store->GetMetadataFilePath(kKey);

    const std::string mainBytes =
        has('z') ? engine::platform::GzipCompress(sections[0]) : std::string(sections[0]);
    const std::string tempBytes =
        has('Z') ? engine::platform::GzipCompress(sections[1]) : std::string(sections[1]);
    std::string journalBytes(sections[2]);
    if (has('h')) journalBytes += "\nfileHash:" + engine::platform::Md5Hex(tempBytes) + "\n";
    if (has('c')) journalBytes += "\ncontentHash:" + engine::platform::Md5Hex(sections[1]) + "\n";
    // New files get later creation times, so the order of these calls sets which file is newer.
    if (has('o') && has('t')) fs.PutDurable(temp, tempBytes);
    if (has('m')) fs.PutDurable(main, mainBytes);
    if (!has('o') && has('t')) fs.PutDurable(temp, tempBytes);
    if (has('j')) fs.PutDurable(journal, journalBytes);

    const OperationResult first = rig.Read(kKey);
    CheckAnswer(first, limit);
    FuzzRequire(rig.Read(kKey) == first, "a read settles what it found");

    const std::string value = "written after \xff the leftovers";
    FuzzRequire(rig.Await(rig.store->WriteAsync(kKey, value, OperationPriority::High)).IsCompleted,
                "leftovers never keep a write from succeeding");
    const OperationResult written = rig.Read(kKey);
    FuzzRequire(written.IsCompleted && written.Content == qmodules::persistent_storage::ToValidUtf8(value),
                "what was written reads back");

    FuzzRequire(rig.Await(rig.store->DeleteAsync(kKey, OperationPriority::High)).IsCompleted,
                "a delete succeeds");
    FuzzRequire(rig.Read(kKey) == OperationResult(false, ""), "nothing is left after a delete");
    return 0;
}
