#pragma once
// Builds PersistentStorage instances; the store starts idle (call Initialize).
#include <cstddef>
#include <memory>
#include <string>

#include "engine/platform/Environment.h"
#include "engine/platform/FileSystem.h"
#include "persistent_storage/api/PersistentStorage.h"

namespace qmodules::persistent_storage {

class PersistentStorageFactory {
  public:
    // A store over the environment's data folder, through its file system.
    static std::shared_ptr<PersistentStorage> Create(
        bool isLoggingEnabled, const engine::platform::Environment& environment,
        std::size_t maxValueBytes = PersistentStorage::DefaultMaxValueBytes);
    // A store over `storagePath` through `fileSystem` (tests, tools).
    static std::shared_ptr<PersistentStorage> Create(
        bool isLoggingEnabled, std::shared_ptr<engine::platform::IFileSystem> fileSystem,
        std::string storagePath, std::size_t maxValueBytes = PersistentStorage::DefaultMaxValueBytes);
};

}  // namespace qmodules::persistent_storage
