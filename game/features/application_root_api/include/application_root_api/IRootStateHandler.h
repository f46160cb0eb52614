#pragma once

namespace game {

// How the root states ask to move on; the root controller implements it.
class IRootStateHandler {
  public:
    virtual ~IRootStateHandler() = default;
    virtual void MoveToMainMenu() = 0;
    virtual void MoveToCoreGameplay() = 0;
};

}  // namespace game
