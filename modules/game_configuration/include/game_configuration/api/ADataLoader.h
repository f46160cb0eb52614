#pragma once
// The base of the configuration loaders (built-in and configuration-server).
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/SettingsAsset.h"
#include "game_configuration/data/DesignTime.h"

namespace qmodules::game_configuration {

class ADataLoader : public engine::assets::SettingsAsset, public IValidatable {
  public:
    virtual bool IsValid(std::vector<std::string>& messages) const = 0;
    void SetCurrentConfig(std::string_view /*text*/) {}
};

}  // namespace qmodules::game_configuration
