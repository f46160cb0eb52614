/*
 * Flashes a group of sprites by tweening one shared colour from black to a target and back,
 * copying it to the renderers on each tween update.
 */
#include "utilities/SpriteFlasher.h"

#include "engine/core/MainThread.h"
#include "engine/tween/Tweens.h"

namespace game {

namespace tween = engine::tween;

void SpriteFlasher::Flash(engine::Color color, float duration) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Must come before the reset below: completing the old tween still writes _flashColor and the
    // renderers.
    _tween.Kill(true);
    _flashColor = engine::Color{0, 0, 0, 1};
    // Each of the two loops takes half the duration, so the whole flash lasts `duration`.
    _tween = tween::To<engine::Color>([this] { return _flashColor; },
                                      [this](engine::Color c) { _flashColor = c; }, color, duration * 0.5f)
                 .SetEase(tween::Ease::Linear)
                 .SetLoops(2, tween::LoopType::Yoyo)
                 .SetOwner(Self<SpriteFlasher>())
                 .OnUpdate([this] { ApplyToRenderers(); });
}

void SpriteFlasher::ApplyToRenderers() {
    for (const auto& renderer : _spriteRenderers) {
        if (auto* r = renderer.Get()) r->SetFlashColor(_flashColor);
    }
}

}  // namespace game
