/*
 * Paints simple antialiased shapes into a square float RGBA buffer and converts the result to an
 * 8-bit sprite. Shapes are given in units of the icon's side, so 0 to 1 spans the image at any
 * pixel size. Each shape supplies a bounding box and a signed distance, negative inside; Fill
 * turns that distance into coverage per pixel and Blend lays the colour over what is there. Later
 * shapes therefore cover earlier ones, and ToSprite can be called at any point without changing
 * the buffer.
 */
#include "core/ui/IconPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::Color;
using engine::Vec2;

namespace {

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
Vec2 Sub(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = Sub(b, a), ap = Sub(p, a);
    float len2 = Dot(ab, ab);
    // The clamp keeps the nearest point between the two ends. When a and b coincide, t is 0 and
    // the result is the plain distance to a, with no division by zero.
    float t = len2 > 0 ? std::clamp(Dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    return Length(Sub(ap, {ab.x * t, ab.y * t}));
}

}  // namespace

IconPainter::IconPainter(int size) : _size(size), _rgba(static_cast<std::size_t>(size * size) * 4, 0.f) {}

template <class DistanceFn>
void IconPainter::Fill(Vec2 min, Vec2 max, Color color, DistanceFn distance) {
    const float px = 1.f / static_cast<float>(_size);
    // The box is widened by a pixel to leave room for the soft edge, then cut to the image, so
    // shapes may extend past the border without writing outside the buffer.
    const int x0 = std::max(0, static_cast<int>(std::floor(min.x * _size)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(min.y * _size)) - 1);
    const int x1 = std::min(_size - 1, static_cast<int>(std::ceil(max.x * _size)) + 1);
    const int y1 = std::min(_size - 1, static_cast<int>(std::ceil(max.y * _size)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Sampling at the pixel's centre: in a 10-pixel icon, pixel 3 is tested at 0.35.
            Vec2 p{(static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px};
            // One pixel of soft edge, centred on the outline.
            float coverage = std::clamp(0.5f - distance(p) / px, 0.f, 1.f);
            if (coverage > 0) Blend(x, y, color, coverage);
        }
    }
}

// Source-over blending with colour that is not premultiplied, hence the division by the resulting
// alpha. White at coverage 0.5 on an empty pixel gives alpha 0.5 and colour (1 * 0.5 + 0) / 0.5 =
// 1, so edges do not darken. A zero result alpha writes 0 instead of dividing.
void IconPainter::Blend(int x, int y, Color c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.f, 1.f);
    float* p = &_rgba[(static_cast<std::size_t>(y) * _size + x) * 4];
    float da = p[3];
    float oa = a + da * (1 - a);
    auto mix = [&](int i, float src) { p[i] = oa > 0 ? (src * a + p[i] * da * (1 - a)) / oa : 0; };
    mix(0, c.r);
    mix(1, c.g);
    mix(2, c.b);
    p[3] = oa;
}

void IconPainter::Circle(Vec2 centre, float radius, Color color) {
    Fill({centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius}, color,
         [&](Vec2 p) { return Length(Sub(p, centre)) - radius; });
}

// The radius runs to the middle of the band: radius 0.3 with width 0.1 covers 0.25 to 0.35. The
// box allows a full width on each side, more than the half that is needed.
void IconPainter::Ring(Vec2 centre, float radius, float width, Color color) {
    Fill({centre.x - radius - width, centre.y - radius - width},
         {centre.x + radius + width, centre.y + radius + width}, color,
         [&](Vec2 p) { return std::fabs(Length(Sub(p, centre)) - radius) - width * 0.5f; });
}

void IconPainter::Capsule(Vec2 a, Vec2 b, float radius, Color color) {
    Fill({std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius},
         {std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius}, color,
         [&](Vec2 p) { return SegmentDistance(p, a, b) - radius; });
}

void IconPainter::Polygon(const std::vector<Vec2>& points, Color color) {
    if (points.size() < 3) return;
    Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // An inside-out box, so the first point replaces both corners.
    Vec2 max{-min.x, -min.y};
    for (Vec2 p : points) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    Fill(min, max, color, [&](Vec2 p) {
        float d = std::numeric_limits<float>::max();
        bool inside = false;
        // Starting j at the last point includes the edge that closes the outline.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            Vec2 a = points[j], b = points[i];
            d = std::min(d, SegmentDistance(p, a, b));
            // Even-odd test: each edge crossed by a ray towards larger x flips the state. The
            // first condition is false for a horizontal edge, so the division never sees b.y equal
            // to a.y.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -d : d;
    });
}

engine::render::SpritePtr IconPainter::ToSprite(std::string name) const {
    auto sprite = std::make_shared<engine::render::Sprite>();
    sprite->name = std::move(name);
    sprite->width = _size;
    sprite->height = _size;
    sprite->rgba.resize(_rgba.size());
    std::transform(_rgba.begin(), _rgba.end(), sprite->rgba.begin(), [](float v) {
        // Clamping comes first so the value fits a byte; 0.5 becomes 127.5 and rounds to 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    });
    return sprite;
}

}  // namespace game
