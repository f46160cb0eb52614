#pragma once
// The outside services' stand-in client libraries, installed as their process-wide default
// clients with the game's file system and data folder, where they keep their outboxes. The
// returned object uninstalls them (waiting for their workers) when the run is over.
#include <memory>
#include <string>

#include "engine/platform/FileSystem.h"

namespace app {

class ServiceStandIns {
  public:
    ServiceStandIns(std::shared_ptr<engine::platform::IFileSystem> fileSystem, const std::string& dataFolder);
    ~ServiceStandIns();
    ServiceStandIns(const ServiceStandIns&) = delete;
    ServiceStandIns& operator=(const ServiceStandIns&) = delete;
};

}  // namespace app
