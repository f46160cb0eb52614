#include "persistent_storage/api/PersistentStorageFactory.h"

namespace qmodules::persistent_storage {

std::shared_ptr<PersistentStorage> PersistentStorageFactory::Create(bool isLoggingEnabled) {
    return std::make_shared<PersistentStorage>(std::make_shared<engine::platform::PosixFileSystem>(),
                                               isLoggingEnabled);
}

std::shared_ptr<PersistentStorage> PersistentStorageFactory::Create(
    bool isLoggingEnabled, std::shared_ptr<engine::platform::IFileSystem> fileSystem,
    std::string storagePath) {
    return std::make_shared<PersistentStorage>(std::move(fileSystem), isLoggingEnabled,
                                               std::move(storagePath));
}

}  // namespace qmodules::persistent_storage
