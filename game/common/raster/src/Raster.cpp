/*
 * Paints shapes into a byte buffer by working out how much of a pixel a shape covers and handing
 * that coverage to Blend. The drawing methods all write through Blend, which also does the
 * clipping and the horizontal wrapping, so their loops may run past the image edges. Shapes are
 * composited in call order, later ones over earlier ones. ToSprite comes last, since it gives the
 * pixel buffer away.
 */
#include "raster/Raster.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace game {

using engine::Color;
using engine::Vec2;

Raster::Raster(int width, int height, bool wrapX)
    : _w(width), _h(height), _wrap(wrapX), _px(static_cast<std::size_t>(width * height) * 4, 0) {}

void Raster::Blend(int x, int y, Color c, float coverage) {
    if (y < 0 || y >= _h) return;
    if (_wrap) {
        // The remainder of a negative number is negative in C++, hence the second step: with a
        // width of 8, x = -1 gives -1, then 7, the last column.
        x = ((x % _w) + _w) % _w;
    } else if (x < 0 || x >= _w) {
        return;
    }
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    auto* p = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
    float da = p[3] / 255.f;
    // Straight-alpha "over": the colours are weighted by their alphas and divided by the resulting
    // alpha. On a transparent pixel the source colour is kept unchanged; white at 0.5 over opaque
    // black gives 0.5, stored as 128.
    float oa = a + da * (1 - a);
    auto mix = [&](int i, float src) {
        float dst = p[i] / 255.f;
        float v = oa > 0 ? (src * a + dst * da * (1 - a)) / oa : 0;
        p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    mix(0, c.r);
    mix(1, c.g);
    mix(2, c.b);
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

void Raster::FillBelow(int x, float top, Color c) {
    int first = static_cast<int>(std::floor(top));
    for (int y = std::max(0, first); y < _h; ++y) {
        // Only the row containing the edge is partial: top = 10.25 gives row 10 a coverage of 0.75
        // and the rows below it 1. With a negative top that row lies above the image, so the whole
        // column is filled.
        float coverage = y == first ? 1 - (top - static_cast<float>(first)) : 1;
        Blend(x, y, c, coverage);
    }
}

void Raster::Disc(float cx, float cy, float r, Color c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // The edge is a one-pixel ramp centred on the radius: for r = 5, a distance of 4.5
            // gives 1, 5 gives 0.5 and 5.5 gives 0.
            Blend(x, y, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Raster::Ring(float cx, float cy, float inner, float outer, Color c) {
    for (int y = static_cast<int>(cy - outer - 1); y <= static_cast<int>(cy + outer + 1); ++y) {
        for (int x = static_cast<int>(cx - outer - 1); x <= static_cast<int>(cx + outer + 1); ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // The smaller of two ramps wins, one falling at the outer radius and one rising at the
            // inner radius, so both edges are smoothed.
            float coverage =
                std::min(std::clamp(outer - d + 0.5f, 0.0f, 1.0f), std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
            Blend(x, y, c, coverage);
        }
    }
}

void Raster::Capsule(Vec2 a, Vec2 b, float r, Color c) {
    const Vec2 ab = b - a;
    // The lower limit avoids a division by zero when a and b coincide; the stroke then becomes a
    // disc.
    const float len2 = std::max(1e-6f, Vec2::Dot(ab, ab));
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - r - 1)),
        x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + r + 1));
    int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - r - 1)),
        y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + r + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // The position along the segment of the point nearest to the pixel centre. Clamping it
            // to the two ends is what makes the ends round.
            float t = std::clamp(Vec2::Dot(p - a, ab) / len2, 0.0f, 1.0f);
            float d = (p - (a + ab * t)).Length();
            Blend(x, y, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Raster::Polygon(const std::vector<Vec2>& points, Color c) {
    if (points.size() < 3) return;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (Vec2 p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    auto inside = [&](float x, float y) {
        bool in = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec2 &pi = points[i], &pj = points[j];
            // Counts edge crossings to the right of the sample. An edge counts only when its ends
            // lie on different sides of y, so horizontal edges are skipped and the division never
            // meets a zero height.
            if ((pi.y > y) != (pj.y > y) && x < (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x) in = !in;
        }
        return in;
    };
    constexpr int kSamples = 4;
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
        for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(std::ceil(maxX)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    hits += inside(static_cast<float>(x) + (sx + 0.5f) / kSamples,
                                   static_cast<float>(y) + (sy + 0.5f) / kSamples);
                }
            }
            // The samples are gathered into one Blend, so 8 hits of 16 give a coverage of 0.5.
            // Blending them one by one would composite the colour repeatedly.
            if (hits) Blend(x, y, c, static_cast<float>(hits) / (kSamples * kSamples));
        }
    }
}

void Raster::Spike(float cx, float top, float bottom, float halfBase, Color c) {
    for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
        // The width grows linearly from the apex: with top 10, bottom 20 and halfBase 4, row 15
        // has a half-width of 2. The divisor is at least 1, so a spike without height does not
        // divide by zero.
        float t = (static_cast<float>(y) - top) / std::max(1.0f, bottom - top);
        float half = halfBase * std::clamp(t, 0.0f, 1.0f);
        for (int x = static_cast<int>(cx - half - 1); x <= static_cast<int>(cx + half + 1); ++x) {
            float d = std::fabs(static_cast<float>(x) + 0.5f - cx);
            Blend(x, y, c, std::clamp(half - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Raster::VerticalGradient(Color top, Color bottom) {
    for (int y = 0; y < _h; ++y) {
        // Dividing by the height minus one makes the last row exactly the bottom colour; a one-row
        // image gets the top colour.
        Color c = Color::Lerp(top, bottom, static_cast<float>(y) / static_cast<float>(std::max(1, _h - 1)));
        for (int x = 0; x < _w; ++x) Blend(x, y, c);
    }
}

engine::render::SpritePtr Raster::ToSprite(std::string name, float pixelsPerUnit) {
    auto s = std::make_shared<engine::render::Sprite>();
    s->name = std::move(name);
    s->width = _w;
    s->height = _h;
    s->pixelsPerUnit = pixelsPerUnit;
    // The buffer is moved, not copied, so finish all painting before this call and make it once
    // per raster.
    s->rgba = std::move(_px);
    return s;
}

}  // namespace game
