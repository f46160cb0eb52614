/*
 * Draws a string by rasterizing it at its on-screen pixel size and placing the image inside the
 * element's rectangle. Lengths go from local units to pixels through the matrix axis lengths, and
 * the image size comes back by dividing by the same lengths.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Text::Draw(const GraphicDrawContext& context) {
    RectTransform* rect = Rect();
    if (!rect || _text.empty() || !context.painter.CanDraw()) return;
    Color color = Multiply(GetColor(), context.tint);
    if (color.a <= 0) return;
    const render::Affine2D& m = context.toScreen;
    float px = m.ey.Length();
    if (px <= 1e-6f || _fontSize <= 0) return;
    render::RectF r = rect->GetRect();
    // The alignment is read as a 3 by 3 grid, row by row from the top: 5 gives column 2 and row 1,
    // right-aligned and vertically centred.
    int column = static_cast<int>(_alignment) % 3;
    int row = static_cast<int>(_alignment) / 3;
    render::TextRequest request;
    request.text = _text;
    request.pixelSize = std::max(1, static_cast<int>(std::lround(_fontSize * px)));
    request.bold = _bold;
    // The minimum of 1 keeps a very narrow rectangle apart from 0, which is passed when wrapping
    // is off.
    request.wrapWidth = _wrap ? std::max(1, static_cast<int>(std::floor(r.width * m.ex.Length()))) : 0;
    request.align = column == 0   ? render::TextAlign::Left
                    : column == 1 ? render::TextAlign::Center
                                  : render::TextAlign::Right;
    auto image = context.painter.RasterizeText(request);
    if (!image) return;
    float w = static_cast<float>(image->width) / m.ex.Length();
    float h = static_cast<float>(image->height) / px;
    float x = column == 0 ? r.x : column == 1 ? r.Center().x - w * 0.5f : r.XMax() - w;
    float y = row == 0 ? r.YMax() - h : row == 1 ? r.Center().y - h * 0.5f : r.y;
    // Whole-pixel placement keeps glyphs sharp when the element is not rotated.
    if (m.ex.y == 0 && m.ey.x == 0) {
        // The rounding error is in pixels, so it is divided by the axis scale: at scale 2, a
        // corner at 10.6 moves by 0.4 / 2 = 0.2 units.
        Vec2 s = m.Apply({x, y});
        x += (std::round(s.x) - s.x) / m.ex.x;
        y += (std::round(s.y) - s.y) / m.ey.y;
    }
    context.painter.Image(m, {x, y, w, h}, image, {0, 0, 1, 1}, color);
}

}  // namespace engine::ui
