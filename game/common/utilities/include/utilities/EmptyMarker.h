#pragma once
// EmptyMarker: a component without fields or hooks, which marks a scene object for whoever builds
// the scene (as Comment does with a note). It does nothing.
#include "engine/core/Component.h"

namespace game {

class EmptyMarker : public engine::Component {};

}  // namespace game
