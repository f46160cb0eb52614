#pragma once
// PachinkoBonusManager: the bonus parts of one board layout (its bonus counter, breakable pegs and
// multiplier gates), initialised together by the level whether or not the layout is shown, so that
// switching layouts later needs no initialisation. Main thread only.
#include <vector>

#include "core/level/PachinkoBonusBreakable.h"
#include "core/level/PachinkoBonusCounter.h"
#include "core/level/PachinkoBonusMultiplier.h"
#include "engine/core/Component.h"

namespace game {

class CoreGameplayContext;

class PachinkoBonusManager final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<PachinkoBonusCounter> _pachinkoBonusCounter;
    std::vector<engine::Handle<PachinkoBonusBreakable>> _pachinkoBonusBreakables;
    std::vector<engine::Handle<PachinkoBonusMultiplier>> _multipliers;

    // The counter with the level's spawner, the run's camera, GameSettings and the HUD root; each
    // breakable peg with BreakablePegNeededCollisions and BreakablePegCooldown; each gate with the
    // spawner. Parts missing from the context (or from the build) are passed as null.
    void Init(const CoreGameplayContext& context);
};

}  // namespace game
