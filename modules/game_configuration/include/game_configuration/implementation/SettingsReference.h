#pragma once
// The configuration module reads its settings references with the engine's helper.
#include "engine/assets/SettingsReference.h"

namespace qmodules::game_configuration {

using engine::assets::ReadSettingsReference;

}  // namespace qmodules::game_configuration
