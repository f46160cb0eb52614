/*
 * Defines the shared instance state; the weak pointer keeps no configuration alive.
 */
#include "game_configuration/api/AConfigData.h"

namespace qmodules::game_configuration {

std::weak_ptr<AConfigData> AConfigData::m_instance;
bool AConfigData::m_hasInstance = false;

}  // namespace qmodules::game_configuration
