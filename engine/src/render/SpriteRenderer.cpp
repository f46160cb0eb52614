/*
 * Works out a renderer's size, fill and final colour.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MainThread.h"

namespace engine::render {

Vec2 SpriteRenderer::GetSize() const {
    // An explicit size wins; otherwise 200 x 100 pixels at 100 per unit measure 2 x 1.
    if (!_hasSize && _shape == ShapeKind::Sprite && _sprite && _sprite->pixelsPerUnit > 0) {
        return {_sprite->width / _sprite->pixelsPerUnit, _sprite->height / _sprite->pixelsPerUnit};
    }
    return _size;
}

float FillRatio(float value, float maximum) {
    // Written this way round, the test also catches NaN, and an unusable maximum counts as full.
    if (!(maximum > 0)) return 1.0f;
    float ratio = value / maximum;
    return std::isnan(ratio) ? 1.0f : std::clamp(ratio, 0.0f, 1.0f);
}

void SpriteRenderer::SetFillAmount(float amount) {
    ENGINE_ASSERT_MAIN_THREAD();
    _fillAmount = std::isnan(amount) ? 1.0f : std::clamp(amount, 0.0f, 1.0f);
}

Color SpriteRenderer::Shade(Color pixel) const {
    // The flash's alpha is its strength: a channel of 1 tinted by 0.5, with a flash of 1 at alpha
    // 0.25, gives 0.75. The flash does not change the pixel's own alpha.
    float k = _flashColor.a;
    return {std::clamp(pixel.r * _color.r + _flashColor.r * k, 0.0f, 1.0f),
            std::clamp(pixel.g * _color.g + _flashColor.g * k, 0.0f, 1.0f),
            std::clamp(pixel.b * _color.b + _flashColor.b * k, 0.0f, 1.0f), pixel.a * _color.a};
}

}  // namespace engine::render
