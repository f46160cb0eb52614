/*
 * Registers the entry point's settings class with the engine's settings assets.
 */
#include "application_root/ApplicationEntryPointSettings.h"

ENGINE_REGISTER_SETTINGS_CLASS(game::ApplicationEntryPointSettings);
