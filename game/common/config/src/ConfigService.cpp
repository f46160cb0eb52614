/*
 * Fills the service's one configuration pointer, either by reading through a built-in loader or by
 * taking a pointer that was loaded before. The factory finds the loader among the settings assets
 * by its key and builds the service on it.
 */
#include "config/ConfigService.h"

#include <stdexcept>

#include "engine/assets/SettingsAsset.h"
#include "engine/core/MainThread.h"

namespace game::config {

using qmodules::game_configuration::OfflineConfigDataLoader;

ConfigService::ConfigService(const OfflineConfigDataLoader& offlineConfigDataLoader)
    : _configData(offlineConfigDataLoader.Load<::game::config::ConfigData>()) {
    ENGINE_ASSERT_MAIN_THREAD();
}

ConfigService::ConfigService(std::shared_ptr<const ::game::config::ConfigData> configData)
    : _configData(std::move(configData)) {
    ENGINE_ASSERT_MAIN_THREAD();
}

std::shared_ptr<ConfigService> ConfigService::FromSettings(const std::string& loaderKey) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto loader = std::dynamic_pointer_cast<OfflineConfigDataLoader>(
        engine::assets::SettingsRegistry::Instance().Load(loaderKey));
    if (!loader) throw std::runtime_error("settings asset '" + loaderKey + "' is no OfflineConfigDataLoader");
    // The constructor reads the configuration at once and keeps no reference to the loader, so the
    // loader may go afterwards.
    return std::make_shared<ConfigService>(*loader);
}

}  // namespace game::config
