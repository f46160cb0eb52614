#pragma once
// Environment: the game's one way to its files. It holds the file system that every module reads
// and writes through and the persistent data folder, made once at the root (the executable, or a
// test over a fault-injecting file system) and handed to every module through the service context,
// so no module makes a file system of its own or reads a global folder. The application bridge
// (shared preferences) is made once, over the same two, when first asked for.
//
// A module that touches files takes them in its composition:
//     auto environment = engine::platform::RequireEnvironment(context, "MyService");
//     Build(environment->SharedFileSystem(), environment->PathOf("outbox.jsonl"));
// Thread-safe; the file system must be too (IFileSystem's contract).
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/platform/FileSystem.h"
#include "engine/platform/SharedPreferences.h"

namespace engine::platform {

class Environment {
  public:
    // Throws std::invalid_argument for a null file system or an empty folder.
    Environment(std::shared_ptr<IFileSystem> fileSystem, std::string dataFolder);

    IFileSystem& FileSystem() const { return *_fileSystem; }
    const std::shared_ptr<IFileSystem>& SharedFileSystem() const { return _fileSystem; }
    // Without a trailing slash.
    const std::string& DataFolder() const { return _dataFolder; }
    // The path of `name` in the data folder.
    std::string PathOf(std::string_view name) const;

    // The one bridge over this environment's file system and folder.
    std::shared_ptr<IApplicationBridge> ApplicationBridge();

  private:
    std::shared_ptr<IFileSystem> _fileSystem;
    std::string _dataFolder;
    std::mutex _mutex;
    std::shared_ptr<IApplicationBridge> _bridge;
};

// The environment registered in a service context; throws std::logic_error naming `who` when the
// root registered none.
template <class Context>
std::shared_ptr<Environment> RequireEnvironment(Context& context, std::string_view who) {
    auto environment = context.template Get<Environment>();
    if (!environment) {
        throw std::logic_error(std::string(who) +
                               " needs the Environment, which is not registered in the context");
    }
    return environment;
}

}  // namespace engine::platform
