/*
 * Hands a text component's string, style and combined object-to-screen transform to the painter as
 * a single glyph request per draw.
 */
#include "engine/render/WorldText.h"

#include "engine/core/MainThread.h"
#include "engine/core/Transform.h"

namespace engine::render {

void WorldText::Draw(Painter& painter, const Affine2D& worldToScreen) const {
    ENGINE_ASSERT_MAIN_THREAD();
    // The negated test also turns away a NaN height, which `_height <= 0` would let through.
    if (_text.empty() || !painter.CanDraw() || !(_height > 0)) return;
    const Transform& t = GetTransform();
    Affine2D objectToWorld{t.TransformPoint({0, 0}), t.TransformVector({1, 0}), t.TransformVector({0, 1})};
    GlyphTextRequest request;
    request.text = _text;
    request.lineHeight = _height;
    request.align = _alignment == TextAlignment::Left     ? TextAlign::Left
                    : _alignment == TextAlignment::Center ? TextAlign::Center
                                                          : TextAlign::Right;
    request.bold = _bold;
    request.color = _color;
    // Fading the text fades its outline too: alphas 0.5 and 0.5 give 0.25.
    request.outline = _outlineColor.WithAlpha(_outlineColor.a * _color.a);
    painter.GlyphText(worldToScreen.After(objectToWorld), request);
}

}  // namespace engine::render
