#pragma once
// GameplayTemplates: the three object templates a run instantiates. In the settings file each is
// the address key of a registered object template; the keys the game ships are the constants below.
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

namespace game {

struct GameplayTemplates {
    static constexpr const char* CameraTemplateKey = "CoreGameplayCamera";
    static constexpr const char* UIContainerTemplateKey = "CoreGameplayUIContainer";
    static constexpr const char* LevelTemplateKey = "CoreGameplayLevel";

    // Root component CoreGameplayCamera.
    std::string GameplayCamera = CameraTemplateKey;
    // Root component CoreGameplayUIContainer.
    std::string UIContainer = UIContainerTemplateKey;
    // Root component CoreGameplayLevel.
    std::string CoreGameplayLevel = LevelTemplateKey;
};

}  // namespace game
