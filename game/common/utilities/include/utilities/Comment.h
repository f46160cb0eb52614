#pragma once
// Comment: a note on a scene object for whoever builds the scene; it does nothing.
#include <string>

#include "engine/core/Component.h"

namespace game {

class Comment : public engine::Component {
  public:
    std::string text;
};

}  // namespace game
