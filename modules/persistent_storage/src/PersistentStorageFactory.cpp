/*
 * Builds a shared store, either from an environment, whose file system and data folder are
 * unpacked and forwarded, or from those two given directly. Neither path calls Initialize, so the
 * store is returned as its constructor left it.
 */
#include "persistent_storage/api/PersistentStorageFactory.h"

namespace qmodules::persistent_storage {

std::shared_ptr<PersistentStorage> PersistentStorageFactory::Create(
    bool isLoggingEnabled, const engine::platform::Environment& environment, std::size_t maxValueBytes) {
    return Create(isLoggingEnabled, environment.SharedFileSystem(), environment.DataFolder(), maxValueBytes);
}

std::shared_ptr<PersistentStorage> PersistentStorageFactory::Create(
    bool isLoggingEnabled, std::shared_ptr<engine::platform::IFileSystem> fileSystem, std::string storagePath,
    std::size_t maxValueBytes) {
    return std::make_shared<PersistentStorage>(std::move(fileSystem), isLoggingEnabled,
                                               std::move(storagePath), maxValueBytes);
}

}  // namespace qmodules::persistent_storage
