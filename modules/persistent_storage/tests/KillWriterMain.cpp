// The kill test's writer: writes one key in a loop through PersistentStorage, each value carrying the
// next sequence number, and reports each acknowledged number on stdout. It runs until killed.
// Usage: persistent_storage_kill_writer <folder> <first sequence number>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "KillValue.h"
#include "engine/platform/FileSystem.h"
#include "engine/testing/TestLoop.h"
#include "persistent_storage/api/PersistentStorage.h"

using qmodules::persistent_storage::OperationPriority;
using qmodules::persistent_storage::PersistentStorage;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string folder = argv[1];
    std::uint64_t seq = std::strtoull(argv[2], nullptr, 10);
    engine::testkit::TestLoop loop;
    auto store = std::make_unique<PersistentStorage>(std::make_shared<engine::platform::PosixFileSystem>(),
                                                     false, folder);
    store->Initialize();
    for (;; ++seq) {
        auto write = store->WriteAsync(kill_test::kKey, kill_test::MakeValue(seq), OperationPriority::Normal);
        while (!write.IsCompleted()) {
            loop.RunFrames(1);
            usleep(20);
        }
        if (!write.GetResult().IsCompleted) return 3;
        const std::string line = std::to_string(seq) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 4;
    }
}
