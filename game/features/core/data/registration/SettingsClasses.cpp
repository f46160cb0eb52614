// The run's settings classes, registered by name for the files under assets/settings/.
#include "core/data/GameplaySettingsAssets.h"

namespace game {

ENGINE_REGISTER_SETTINGS_CLASS(GameSettings);
ENGINE_REGISTER_SETTINGS_CLASS(EnemiesVisualsSettings);
ENGINE_REGISTER_SETTINGS_CLASS(EquipmentVisualsSettings);
ENGINE_REGISTER_SETTINGS_CLASS(GameplayTemplatesScriptable);
ENGINE_REGISTER_SETTINGS_CLASS(GameplayConfigScriptable);
ENGINE_REGISTER_SETTINGS_CLASS(GameplaySetupScriptable);

}  // namespace game
