/*
 * Hands the module's two data loaders and two settings classes to the engine's registration macro,
 * with fully qualified names because the lines stand outside the namespace.
 */
#include "game_configuration/api/OfflineConfigDataLoader.h"
#include "game_configuration/api/QuorvConfigServerDataLoader.h"
#include "game_configuration/configuration/GeneratedFileSettings.h"
#include "game_configuration/configuration/QuorvConfigServerSettings.h"

ENGINE_REGISTER_SETTINGS_CLASS(qmodules::game_configuration::GeneratedFileSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::game_configuration::OfflineConfigDataLoader);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::game_configuration::QuorvConfigServerSettings);
ENGINE_REGISTER_SETTINGS_CLASS(qmodules::game_configuration::QuorvConfigServerDataLoader);
