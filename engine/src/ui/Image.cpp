/*
 * Draws a sprite, or a plain shape without one, into the object's rect. The rect is first narrowed
 * to the sprite's aspect and then cut by the fill amount, with the uv window cut alongside so that
 * the picture is cropped rather than squashed.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Image::SetFillAmount(float amount) {
    // NaN is caught first because clamp would let it through.
    _fillAmount = std::isnan(amount) ? 0 : std::clamp(amount, 0.0f, 1.0f);
}

void Image::Draw(const GraphicDrawContext& context) {
    RectTransform* rect = Rect();
    if (!rect || _fillAmount <= 0) return;
    Color color = Multiply(GetColor(), context.tint);
    if (color.a <= 0) return;
    render::RectF r = rect->GetRect();
    render::RectF uv{0, 0, 1, 1};
    if (_sprite && _preserveAspect && _sprite->width > 0 && _sprite->height > 0 && r.width > 0 &&
        r.height > 0) {
        float aspect = static_cast<float>(_sprite->width) / static_cast<float>(_sprite->height);
        // A square sprite in a 200x100 rect: 2 > 1, so the width becomes 100 and x moves by 50 to
        // centre it.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        } else {
            float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    }
    if (_fillAmount < 1) {
        if (_fillMethod == FillMethod::Horizontal) {
            float w = r.width * _fillAmount;
            // At a fill of 0.25 and width 100, 25 remain. Reversed, x moves by 75 and uv.x starts
            // at 0.75, which keeps the right-hand quarter.
            if (_fillReversed) {
                r.x += r.width - w;
                uv.x = 1 - _fillAmount;
            }
            r.width = w;
            uv.width = _fillAmount;
        } else {
            float h = r.height * _fillAmount;
            // The rect's y grows upwards but uv.y grows downwards, so the bottom part needs the uv
            // shift and the top part needs none.
            if (_fillReversed) {
                r.y += r.height - h;
            } else {
                uv.y = 1 - _fillAmount;  // image rows run top to bottom
            }
            r.height = h;
            uv.height = _fillAmount;
        }
    }
    if (_sprite) {
        context.painter.Image(context.toScreen, r, _sprite, uv, color);
    } else {
        context.painter.Shape(context.toScreen, _shape, r, color, _cornerRadius);
    }
}

}  // namespace engine::ui
