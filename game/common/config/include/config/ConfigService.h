#pragma once
// The configuration service of one run: it loads the configuration once, synchronously, when it is
// made, and serves that object for the run's whole life. Built from the built-in loader (the
// configuration of this installation's variant, else the one without variant) or around a
// configuration that was loaded otherwise (the configuration-server road, tests). Main thread only.
#include <memory>
#include <string>

#include "config/IConfigService.h"
#include "game_configuration/api/OfflineConfigDataLoader.h"

namespace game::config {

class ConfigService final : public IConfigService {
  public:
    // The settings asset of the built-in loader that the game ships.
    static constexpr const char* DEFAULT_LOADER_KEY = "OfflineConfigDataLoader";

    explicit ConfigService(
        const qmodules::game_configuration::OfflineConfigDataLoader& offlineConfigDataLoader);
    explicit ConfigService(std::shared_ptr<const ::game::config::ConfigData> configData);

    // A service over the built-in loader of the settings asset `loaderKey`. Throws
    // std::runtime_error when that asset is missing or of another class.
    static std::shared_ptr<ConfigService> FromSettings(const std::string& loaderKey = DEFAULT_LOADER_KEY);

    std::shared_ptr<const ::game::config::ConfigData> ConfigData() const override { return _configData; }

  private:
    std::shared_ptr<const ::game::config::ConfigData> _configData;
};

}  // namespace game::config
