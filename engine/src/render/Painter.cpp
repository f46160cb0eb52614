/*
 * Turns shapes, images and text into triangle lists and hands them to the backend. Geometry starts
 * in local units, is clipped there when only part is filled, and is then mapped by the caller's
 * transform to screen pixels with y upwards. Triangles is the common exit: it flips y and adds the
 * frame origin before drawing. Text takes glyphs from the text cache, collects them by atlas page,
 * and draws outlines before fills.
 */
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "Backend.h"

namespace engine::render {
namespace {

constexpr float kPi = 3.14159265358979f;
// Width of the soft edge around curved shapes, in pixels: cheap anti-aliasing.
constexpr float kFeather = 0.9f;

// Aims for one segment per 5 pixels of arc, within 12 to 160 for a full circle. A radius of 40
// pixels has a circumference of about 251, so 51 segments; a quarter turn takes 12.75 of them,
// rounded up to 13.
int SegmentsFor(float radiusPixels, float sweep) {
    int full = static_cast<int>(std::ceil(radiusPixels * 2 * kPi / 5.0f));
    full = std::clamp(full, 12, 160);
    return std::max(2, static_cast<int>(std::ceil(full * sweep / (2 * kPi))));
}

void AppendArc(std::vector<Vec2>& out, Vec2 centre, Vec2 radius, float from, float sweep, int segments) {
    // The loop includes both ends, so it adds segments + 1 points. A full turn thus repeats its
    // first point.
    for (int i = 0; i <= segments; ++i) {
        float a = from + sweep * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({centre.x + std::cos(a) * radius.x, centre.y + std::sin(a) * radius.y});
    }
}

float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        // Summing the cross products of neighbouring points gives twice the area, positive when
        // the outline runs counter-clockwise with y upwards. The modulo closes the outline.
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

}  // namespace

Painter::Painter(detail::Backend* backend, detail::TextCache* text, Vec2 frameSize, Vec2 frameOrigin)
    : _backend(backend), _text(text), _frameSize(frameSize), _frameOrigin(frameOrigin) {}

void Painter::Triangles(std::span<const PaintVertex> vertices, std::span<const int> indices,
                        const SpritePtr& texture, Blend blend) {
    if (!_backend || vertices.empty()) return;
    std::vector<detail::BackendVertex> out;
    out.reserve(vertices.size());
    for (const auto& v : vertices) {
        // The backend's y grows downwards: in a frame 600 high, a vertex at y 100 lands at 500,
        // plus the frame origin.
        out.push_back({_frameOrigin.x + v.position.x, _frameOrigin.y + (_frameSize.y - v.position.y), v.color,
                       v.uv.x, v.uv.y});
    }
    _backend->Draw(out, indices, texture, blend);
}

// Fills a convex outline given in screen pixels: a fan from its centroid, with a feathered rim when
// `feather` is set.
static void FillConvex(Painter& painter, std::vector<Vec2> points, Color color, bool feather) {
    if (points.size() < 3 || color.a <= 0) return;
    // The rim normals below point outwards only for a counter-clockwise outline, and a mirroring
    // transform reverses the order, so the order is settled here.
    if (SignedArea(points) < 0) std::reverse(points.begin(), points.end());
    const std::size_t n = points.size();
    Vec2 centre{};
    for (const auto& p : points) centre += p;
    centre = centre / static_cast<float>(n);

    std::vector<PaintVertex> v;
    std::vector<int> idx;
    v.reserve(n * 2 + 1);
    // Index 0 is the centre, 1 to n the outline and, when feathered, n + 1 to 2n the outer rim.
    // The index arithmetic below relies on this layout.
    v.push_back({centre, color, {}});
    for (const auto& p : points) v.push_back({p, color, {}});
    for (std::size_t i = 0; i < n; ++i) {
        int a = static_cast<int>(1 + i), b = static_cast<int>(1 + (i + 1) % n);
        idx.insert(idx.end(), {0, a, b});
    }
    if (feather) {
        // The rim keeps the colour and drops only the alpha, so interpolating across it fades the
        // edge without darkening it.
        Color clear = color.WithAlpha(0);
        for (std::size_t i = 0; i < n; ++i) {
            Vec2 prev = points[(i + n - 1) % n], cur = points[i], next = points[(i + 1) % n];
            Vec2 e1 = (cur - prev).Normalized(), e2 = (next - cur).Normalized();
            Vec2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x};  // outward for a counter-clockwise outline
            Vec2 normal = (n1 + n2).Normalized();
            // Moving a corner along the bisector by kFeather / cosHalf keeps the rim equally wide
            // along both edges: a right angle has cosHalf 0.707, giving about 1.27 pixels. Very
            // sharp corners fall back to the plain width, which keeps them from growing long
            // spikes.
            float cosHalf = Vec2::Dot(normal, n2);
            float len = cosHalf > 0.3f ? kFeather / cosHalf : kFeather;
            v.push_back({cur + normal * len, clear, {}});
        }
        int base = static_cast<int>(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            int a = static_cast<int>(1 + i), b = static_cast<int>(1 + (i + 1) % n);
            int oa = base + static_cast<int>(i), ob = base + static_cast<int>((i + 1) % n);
            // Two triangles for each outline edge join it to the matching edge of the outer rim.
            idx.insert(idx.end(), {a, oa, ob, a, ob, b});
        }
    }
    painter.Triangles(v, idx);
}

namespace {

// A point of an outline with its texture coordinates, for clipping.
struct ClipPoint {
    Vec2 p;
    Vec2 uv;
};

// Keeps the part of a convex outline where dot(normal, p - origin) >= 0.
std::vector<ClipPoint> ClipHalfPlane(const std::vector<ClipPoint>& in, Vec2 origin, Vec2 normal) {
    std::vector<ClipPoint> out;
    if (in.empty()) return out;
    // A straight cut crosses a convex outline at two edges at most, so two extra slots are enough.
    out.reserve(in.size() + 2);
    auto side = [&](const ClipPoint& c) { return Vec2::Dot(normal, c.p - origin); };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const ClipPoint& a = in[i];
        const ClipPoint& b = in[(i + 1) % in.size()];
        float da = side(a), db = side(b);
        // Points exactly on the line count as inside, here and in the crossing test, so both agree
        // on every edge.
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The signed distances give the crossing point: with da 3 and db -1, t is 3 / 4 = 0.75
            // of the way from a to b. The signs differ, so the divisor is not zero. Texture
            // coordinates use the same t and stay attached to the outline.
            float t = da / (da - db);
            out.push_back({a.p + (b.p - a.p) * t, a.uv + (b.uv - a.uv) * t});
        }
    }
    return out;
}

// The convex pieces of `outline` (local units) that a fill over `bounds` keeps: one piece for a
// horizontal fill, up to two half-turn sectors for a radial one.
std::vector<std::vector<ClipPoint>> FillPieces(const std::vector<ClipPoint>& outline, RectF bounds,
                                               FillRegion fill) {
    std::vector<std::vector<ClipPoint>> pieces;
    if (fill.Empty()) return pieces;
    if (fill.Whole()) {
        pieces.push_back(outline);
        return pieces;
    }
    if (fill.method == FillMethod::Horizontal) {
        // The normal points left, so everything up to the cut is kept: bounds from 0 to 10 with an
        // amount of 0.3 keep x <= 3.
        pieces.push_back(ClipHalfPlane(outline, {bounds.x + bounds.width * fill.amount, 0}, {-1, 0}));
        return pieces;
    }
    // Clockwise from the top: the direction at angle a is (sin a, cos a). A sector of at most half a
    // turn is the part clockwise of its first edge and counter-clockwise of its last.
    const Vec2 c = bounds.Center();
    const float sweep = fill.amount * 2 * kPi;
    auto sector = [&](float from, float to) {
        Vec2 a{std::sin(from), std::cos(from)}, b{std::sin(to), std::cos(to)};
        // For a quarter turn, from = 0 gives the normal (1, 0), which keeps the right half, and
        // the second cut at to = pi / 2 gives (0, 1), which keeps the upper half. What remains is
        // the top right quarter.
        auto piece = ClipHalfPlane(outline, c, {a.y, -a.x});
        pieces.push_back(ClipHalfPlane(piece, c, {-b.y, b.x}));
    };
    sector(0, std::min(sweep, kPi));
    // Two half-plane cuts can describe half a turn at most, so a longer sweep needs a second
    // piece: an amount of 0.75 becomes 0 to 180 and 180 to 270 degrees.
    if (sweep > kPi) sector(kPi, sweep);
    return pieces;
}

}  // namespace

void Painter::Shape(const Affine2D& toScreen, ShapeKind shape, RectF local, Color color, float cornerRadius,
                    std::span<const Vec2> polygon, FillRegion fill) {
    if (!_backend || color.a <= 0 || fill.Empty()) return;
    std::vector<Vec2> outline;  // local units
    bool feather = true;
    // The larger axis scale sets the segment count, so a stretched curve stays smooth along its
    // longer side.
    const float pxPerUnit = std::max(toScreen.ex.Length(), toScreen.ey.Length());
    switch (shape) {
        case ShapeKind::Sprite:
        case ShapeKind::Rectangle:
            outline = {{local.x, local.y},
                       {local.XMax(), local.y},
                       {local.XMax(), local.YMax()},
                       {local.x, local.YMax()}};
            feather = false;
            break;
        case ShapeKind::Circle: {
            Vec2 radius{local.width * 0.5f, local.height * 0.5f};
            int segments = SegmentsFor(std::max(radius.x, radius.y) * pxPerUnit, 2 * kPi);
            AppendArc(outline, local.Center(), radius, 0, 2 * kPi, segments);
            // The last point repeats the first, and the zero-length edge between them would have
            // no direction for the feather normals.
            outline.pop_back();
            break;
        }
        case ShapeKind::RoundedRectangle: {
            // Half the shorter side is the largest radius at which opposite corners do not
            // overlap.
            float r = std::clamp(cornerRadius, 0.0f, std::min(local.width, local.height) * 0.5f);
            if (r * pxPerUnit < 0.5f) {
                // Corners under half a pixel would not show, so a plain rectangle is drawn
                // instead. The call goes one level deep, since the rectangle case does not call
                // back.
                Shape(toScreen, ShapeKind::Rectangle, local, color, 0, {}, fill);
                return;
            }
            int seg = SegmentsFor(r * pxPerUnit, kPi / 2);
            // The corners run counter-clockwise from the bottom right, each arc starting where the
            // previous quarter turn ended. The straight sides come from joining one arc's last
            // point to the next arc's first.
            AppendArc(outline, {local.XMax() - r, local.y + r}, {r, r}, -kPi / 2, kPi / 2, seg);
            AppendArc(outline, {local.XMax() - r, local.YMax() - r}, {r, r}, 0, kPi / 2, seg);
            AppendArc(outline, {local.x + r, local.YMax() - r}, {r, r}, kPi / 2, kPi / 2, seg);
            AppendArc(outline, {local.x + r, local.y + r}, {r, r}, kPi, kPi / 2, seg);
            break;
        }
        case ShapeKind::Polygon:
            outline.assign(polygon.begin(), polygon.end());
            break;
    }
    if (fill.Whole()) {
        for (auto& p : outline) p = toScreen.Apply(p);
        FillConvex(*this, std::move(outline), color, feather);
        return;
    }
    std::vector<ClipPoint> points;
    points.reserve(outline.size());
    for (Vec2 p : outline) points.push_back({p, {}});
    // Clipping happens before the transform, so "clockwise from the top" refers to the shape's own
    // axes and turns with it.
    for (const auto& piece : FillPieces(points, local, fill)) {
        std::vector<Vec2> screen;
        screen.reserve(piece.size());
        for (const auto& c : piece) screen.push_back(toScreen.Apply(c.p));
        FillConvex(*this, std::move(screen), color, feather);
    }
}

void Painter::Image(const Affine2D& toScreen, RectF local, const SpritePtr& sprite, RectF uv, Color color,
                    Color flash, FillRegion fill) {
    if (!_backend || !sprite || local.width == 0 || local.height == 0 || fill.Empty()) return;
    std::vector<PaintVertex> v;
    std::vector<int> idx;
    if (!fill.Whole() && fill.method == FillMethod::Radial360) {
        // Image v grows downwards, local y upwards.
        std::vector<ClipPoint> quad{{{local.x, local.y}, {uv.x, uv.YMax()}},
                                    {{local.XMax(), local.y}, {uv.XMax(), uv.YMax()}},
                                    {{local.XMax(), local.YMax()}, {uv.XMax(), uv.y}},
                                    {{local.x, local.YMax()}, {uv.x, uv.y}}};
        for (const auto& piece : FillPieces(quad, local, fill)) {
            if (piece.size() < 3) continue;
            int b = static_cast<int>(v.size());
            for (const auto& c : piece) v.push_back({toScreen.Apply(c.p), color, c.uv});
            // Pieces are convex, so a fan from their first vertex covers them: four points give
            // two triangles.
            for (int i = 1; i + 1 < static_cast<int>(piece.size()); ++i)
                idx.insert(idx.end(), {b, b + i, b + i + 1});
        }
    } else {
        if (!fill.Whole()) {  // horizontal: the left part of the rectangle and of the image
            // The rectangle and the texture range shrink by the same factor, so an amount of 0.25
            // shows the left quarter of the image at its normal scale, not the whole image
            // squeezed.
            local.width *= fill.amount;
            uv.width *= fill.amount;
        }
        // Splits the texture range at whole-texture boundaries, so that offsets wrap without relying
        // on a backend's texture addressing.
        auto split = [](float from, float length) {
            std::vector<std::pair<float, float>> parts;  // (start fraction of the range, texture start)
            float end = from + length;
            float t = from;
            // A range from 0.75 with length 1 splits into 0.75 to 1 and 1 to 1.75. The small
            // tolerance keeps rounding from adding a sliver at the end. An empty or negative range
            // yields no parts, so the divisions by its size further down are not reached.
            while (t < end - 1e-6f) {
                float next = std::min(end, std::floor(t) + 1.0f);
                parts.push_back({t, next});
                t = next;
            }
            return parts;
        };
        auto us = split(uv.x, uv.width);
        auto vs = split(uv.y, uv.height);
        for (auto [u0, u1] : us) {
            for (auto [v0, v1] : vs) {
                // Local rectangle covered by this piece. Image v grows downwards, local y upwards.
                float lx0 = local.x + (u0 - uv.x) / uv.width * local.width;
                float lx1 = local.x + (u1 - uv.x) / uv.width * local.width;
                float ly1 = local.YMax() - (v0 - uv.y) / uv.height * local.height;
                float ly0 = local.YMax() - (v1 - uv.y) / uv.height * local.height;
                // The whole part is taken from the start of the piece for both ends, so a piece
                // ending on a boundary ends at 1 and does not wrap to 0. In the example above, 1
                // to 1.75 becomes 0 to 0.75.
                float base = std::floor(u0), vbase = std::floor(v0);
                float tu0 = u0 - base, tu1 = u1 - base, tv0 = v0 - vbase, tv1 = v1 - vbase;
                int b = static_cast<int>(v.size());
                v.push_back({toScreen.Apply({lx0, ly0}), color, {tu0, tv1}});
                v.push_back({toScreen.Apply({lx1, ly0}), color, {tu1, tv1}});
                v.push_back({toScreen.Apply({lx1, ly1}), color, {tu1, tv0}});
                v.push_back({toScreen.Apply({lx0, ly1}), color, {tu0, tv0}});
                idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
            }
        }
    }
    if (idx.empty()) return;
    Triangles(v, idx, sprite, Blend::Alpha);
    // The flash is a second, additive pass over the same triangles. Black would add nothing, so it
    // is skipped.
    if (flash.a > 0 && (flash.r > 0 || flash.g > 0 || flash.b > 0)) {
        // Multiplying by the image's alpha makes the flash fade out together with the image.
        Color add{flash.r, flash.g, flash.b, flash.a * color.a};
        for (auto& vertex : v) vertex.color = add;
        Triangles(v, idx, sprite, Blend::Additive);
    }
}

void Painter::GlyphText(const Affine2D& toScreen, const GlyphTextRequest& request) {
    if (!_backend || !_text || !_backend->DrawsText() || request.text.empty()) return;
    if (request.color.a <= 0 && request.outline.a <= 0) return;
    const float unitPixels = toScreen.ey.Length();
    const float targetPixels = request.lineHeight * unitPixels;
    // Written as a negation so that a NaN size is rejected along with text under one pixel high.
    if (!(targetPixels >= 1)) return;
    detail::GlyphFace* face = _text->Face(targetPixels, request.bold, 0);
    if (!face) return;
    const float fontHeight = _text->LineHeight(*face);
    if (fontHeight <= 0) return;
    // A rim of about a twelfth of the line, at least a pixel.
    const int rim = std::max(1, static_cast<int>(std::lround(fontHeight / 12)));
    detail::GlyphFace* outlineFace =
        request.outline.a > 0 ? _text->Face(targetPixels, request.bold, rim) : nullptr;
    // Converts glyph measurements from font pixels to local units, so the text keeps the requested
    // line height whatever size the face really has: 0.5 units over 32 font pixels is 0.015625 per
    // pixel.
    const float unitsPerFontPixel = request.lineHeight / fontHeight;
    const bool axisAligned =
        toScreen.ex.y == 0 && toScreen.ey.x == 0 && toScreen.ex.x > 0 && toScreen.ey.y > 0;

    // Collects the quads that share a face and an atlas page, so each page takes a single draw
    // call.
    struct Batch {
        detail::GlyphFace* face;
        int page;
        Color color;
        std::vector<PaintVertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> outlines, fills;
    std::vector<detail::PlacedGlyph> glyphs;
    auto emit = [&](std::vector<Batch>& batches, detail::GlyphFace* f, Color color, Vec2 origin) {
        for (const auto& g : glyphs) {
            auto it = std::find_if(batches.begin(), batches.end(),
                                   [&](const Batch& b) { return b.face == f && b.page == g.page; });
            if (it == batches.end()) it = batches.insert(batches.end(), Batch{f, g.page, color, {}, {}});
            float x0 = origin.x + g.rect.x * unitsPerFontPixel, x1 = x0 + g.rect.width * unitsPerFontPixel;
            // Glyph rectangles grow downwards from the top of the line, while local y grows
            // upwards, hence the subtractions.
            float y1 = origin.y - g.rect.y * unitsPerFontPixel, y0 = y1 - g.rect.height * unitsPerFontPixel;
            // Atlas pixels; turned into fractions once the page's final size is known.
            const RectF& a = g.atlas;
            int b = static_cast<int>(it->vertices.size());
            it->vertices.push_back({toScreen.Apply({x0, y0}), color, {a.x, a.YMax()}});
            it->vertices.push_back({toScreen.Apply({x1, y0}), color, {a.XMax(), a.YMax()}});
            it->vertices.push_back({toScreen.Apply({x1, y1}), color, {a.XMax(), a.y}});
            it->vertices.push_back({toScreen.Apply({x0, y1}), color, {a.x, a.y}});
            it->indices.insert(it->indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
    };

    std::size_t lineCount =
        1 + static_cast<std::size_t>(std::count(request.text.begin(), request.text.end(), '\n'));
    // Centres the block of lines on y = 0: three lines of height 2 start at 3, 1 and -1.
    float top = request.lineHeight * static_cast<float>(lineCount) * 0.5f;
    std::size_t start = 0;
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::size_t end = request.text.find('\n', start);
        std::string_view text =
            request.text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Steps past the newline. A trailing newline leaves an empty last line, which still counts
        // towards the block's height.
        start = end == std::string_view::npos ? request.text.size() : end + 1;
        glyphs.clear();
        float width = _text->LayoutLine(*face, text, glyphs) * unitsPerFontPixel;
        Vec2 origin{request.align == TextAlign::Left     ? 0
                    : request.align == TextAlign::Center ? -width * 0.5f
                                                         : -width,
                    top - request.lineHeight * static_cast<float>(line)};
        if (axisAligned) {  // whole-pixel placement keeps glyphs sharp
            Vec2 s = toScreen.Apply(origin);
            // The distance to the nearest whole pixel is divided by the scale to get back to local
            // units: at 10.3 pixels and scale 2, the origin moves by -0.15. This division needs
            // the positive scales that axisAligned checks for.
            origin.x += (std::round(s.x) - s.x) / toScreen.ex.x;
            origin.y += (std::round(s.y) - s.y) / toScreen.ey.y;
        }
        if (request.color.a > 0) emit(fills, face, request.color, origin);
        if (outlineFace) {
            // The outline face has its own glyphs and pages, so the line is laid out again, but
            // from the origin computed for the fill, which keeps the two aligned.
            glyphs.clear();
            _text->LayoutLine(*outlineFace, text, glyphs);
            emit(outlines, outlineFace, request.outline, origin);
        }
    }
    // Outlines of all lines go first, so no outline covers a neighbouring glyph's fill. Pages are
    // fetched only now, after the layout of every line.
    for (auto* batches : {&outlines, &fills}) {
        for (auto& b : *batches) {
            SpritePtr page = _text->Page(*b.face, b.page);
            if (!page || page->width <= 0 || page->height <= 0) continue;
            const float w = static_cast<float>(page->width), h = static_cast<float>(page->height);
            for (auto& vertex : b.vertices) vertex.uv = {vertex.uv.x / w, vertex.uv.y / h};
            Triangles(b.vertices, b.indices, page, Blend::Alpha);
        }
    }
}

SpritePtr Painter::RasterizeText(const TextRequest& request) {
    if (!_backend || !_text || !_backend->DrawsText()) return nullptr;
    return _text->Rasterize(request);
}

}  // namespace engine::render
