#pragma once
// The gameplay's access to the configuration of a run.
#include <memory>

#include "config/generated/ConfigData.h"

namespace game::config {

class IConfigService {
  public:
    virtual ~IConfigService() = default;
    // The run's configuration, the same object at every call; null when none could be loaded.
    virtual std::shared_ptr<const ::game::config::ConfigData> ConfigData() const = 0;
};

}  // namespace game::config
