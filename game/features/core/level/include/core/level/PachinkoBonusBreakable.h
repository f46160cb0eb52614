#pragma once
// PachinkoBonusBreakable: a breakable peg of a board layout, a solid circle that balls bounce off.
// For now it only takes its hit count and cooldown at Init; counting hits, breaking and coming back
// are added with the pegs' behaviour. Main thread only.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace game {

class PachinkoBonusBreakable final : public engine::Component {
  public:
    engine::Handle<engine::physics::Collider> _collider;

    void Init(int neededCollisions, float appearCooldown);

    int InitialNeededCollisions() const { return _initialNeededCollisions; }
    int NeededCollisions() const { return _neededCollisions; }
    float AppearCooldown() const { return _appearCooldown; }

  private:
    int _initialNeededCollisions = 0;
    int _neededCollisions = 0;
    float _appearCooldown = 0;
};

}  // namespace game
