#pragma once
// SpriteFlasher: flashes its sprite renderers towards a colour and back through their additive
// flash colour, as a hurt effect. A flash runs on game time (a pause holds it) and dies with the
// component. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace game {

class SpriteFlasher : public engine::Component {
  public:
    // The renderers to tint (set by the object template).
    std::vector<engine::Handle<engine::render::SpriteRenderer>> _spriteRenderers;

    // Completes a running flash (its last colour is applied), then goes from (0, 0, 0, 1) to
    // `color` over duration / 2 and back over the other half, linearly.
    void Flash(engine::Color color, float duration);

    engine::Color FlashColor() const { return _flashColor; }
    const engine::tween::Tween& RunningTween() const { return _tween; }

  private:
    void ApplyToRenderers();

    engine::tween::Tween _tween;
    engine::Color _flashColor{0, 0, 0, 1};
};

}  // namespace game
