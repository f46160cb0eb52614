/*
 * Hands out ids from one shared counter, starting at 0 and wrapping after 65535.
 */
#include "component_tracker/ComponentTracker.h"

namespace game {

std::uint16_t ComponentTracker::ContextData::_currentId = 0;

std::uint16_t ComponentTracker::ContextData::GetNextId() {
    return _currentId++;
}

}  // namespace game
