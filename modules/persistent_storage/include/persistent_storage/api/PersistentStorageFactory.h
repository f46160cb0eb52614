#pragma once
// Builds PersistentStorage instances; the store starts idle (call Initialize).
#include <memory>
#include <string>

#include "engine/platform/FileSystem.h"
#include "persistent_storage/api/PersistentStorage.h"

namespace qmodules::persistent_storage {

class PersistentStorageFactory {
  public:
    // A store over the application's persistent data folder, on the real file system.
    static std::shared_ptr<PersistentStorage> Create(bool isLoggingEnabled);
    // A store over `storagePath` through `fileSystem`.
    static std::shared_ptr<PersistentStorage> Create(
        bool isLoggingEnabled, std::shared_ptr<engine::platform::IFileSystem> fileSystem,
        std::string storagePath);
};

}  // namespace qmodules::persistent_storage
