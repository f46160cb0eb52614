#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Backend.h"

namespace engine::render {
namespace {

constexpr float kPi = 3.14159265358979f;
// Width of the soft edge around curved shapes, in pixels: cheap anti-aliasing.
constexpr float kFeather = 0.9f;

int SegmentsFor(float radiusPixels, float sweep) {
    int full = static_cast<int>(std::ceil(radiusPixels * 2 * kPi / 5.0f));
    full = std::clamp(full, 12, 160);
    return std::max(2, static_cast<int>(std::ceil(full * sweep / (2 * kPi))));
}

void AppendArc(std::vector<Vec2>& out, Vec2 centre, Vec2 radius, float from, float sweep, int segments) {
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
        out.push_back({_frameOrigin.x + v.position.x, _frameOrigin.y + (_frameSize.y - v.position.y), v.color,
                       v.uv.x, v.uv.y});
    }
    _backend->Draw(out, indices, texture, blend);
}

// Fills a convex outline given in screen pixels: a fan from its centroid, with a feathered rim when
// `feather` is set.
static void FillConvex(Painter& painter, std::vector<Vec2> points, Color color, bool feather) {
    if (points.size() < 3 || color.a <= 0) return;
    if (SignedArea(points) < 0) std::reverse(points.begin(), points.end());
    const std::size_t n = points.size();
    Vec2 centre{};
    for (const auto& p : points) centre += p;
    centre = centre / static_cast<float>(n);

    std::vector<PaintVertex> v;
    std::vector<int> idx;
    v.reserve(n * 2 + 1);
    v.push_back({centre, color, {}});
    for (const auto& p : points) v.push_back({p, color, {}});
    for (std::size_t i = 0; i < n; ++i) {
        int a = static_cast<int>(1 + i), b = static_cast<int>(1 + (i + 1) % n);
        idx.insert(idx.end(), {0, a, b});
    }
    if (feather) {
        Color clear = color.WithAlpha(0);
        for (std::size_t i = 0; i < n; ++i) {
            Vec2 prev = points[(i + n - 1) % n], cur = points[i], next = points[(i + 1) % n];
            Vec2 e1 = (cur - prev).Normalized(), e2 = (next - cur).Normalized();
            Vec2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x};  // outward for a counter-clockwise outline
            Vec2 normal = (n1 + n2).Normalized();
            float cosHalf = Vec2::Dot(normal, n2);
            float len = cosHalf > 0.3f ? kFeather / cosHalf : kFeather;
            v.push_back({cur + normal * len, clear, {}});
        }
        int base = static_cast<int>(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            int a = static_cast<int>(1 + i), b = static_cast<int>(1 + (i + 1) % n);
            int oa = base + static_cast<int>(i), ob = base + static_cast<int>((i + 1) % n);
            idx.insert(idx.end(), {a, oa, ob, a, ob, b});
        }
    }
    painter.Triangles(v, idx);
}

void Painter::Shape(const Affine2D& toScreen, ShapeKind shape, RectF local, Color color, float cornerRadius,
                    std::span<const Vec2> polygon) {
    if (!_backend || color.a <= 0) return;
    std::vector<Vec2> outline;
    const float pxPerUnit = std::max(toScreen.ex.Length(), toScreen.ey.Length());
    switch (shape) {
        case ShapeKind::Sprite:
        case ShapeKind::Rectangle: {
            outline = {{local.x, local.y},
                       {local.XMax(), local.y},
                       {local.XMax(), local.YMax()},
                       {local.x, local.YMax()}};
            for (auto& p : outline) p = toScreen.Apply(p);
            FillConvex(*this, std::move(outline), color, false);
            return;
        }
        case ShapeKind::Circle: {
            Vec2 radius{local.width * 0.5f, local.height * 0.5f};
            int segments = SegmentsFor(std::max(radius.x, radius.y) * pxPerUnit, 2 * kPi);
            AppendArc(outline, local.Center(), radius, 0, 2 * kPi, segments);
            outline.pop_back();
            break;
        }
        case ShapeKind::RoundedRectangle: {
            float r = std::clamp(cornerRadius, 0.0f, std::min(local.width, local.height) * 0.5f);
            if (r * pxPerUnit < 0.5f) {
                Shape(toScreen, ShapeKind::Rectangle, local, color);
                return;
            }
            int seg = SegmentsFor(r * pxPerUnit, kPi / 2);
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
    for (auto& p : outline) p = toScreen.Apply(p);
    FillConvex(*this, std::move(outline), color, true);
}

void Painter::Image(const Affine2D& toScreen, RectF local, const SpritePtr& sprite, RectF uv, Color color,
                    Color flash) {
    if (!_backend || !sprite || local.width == 0 || local.height == 0) return;
    // Splits the texture range at whole-texture boundaries, so that offsets wrap without relying on
    // a backend's texture addressing.
    auto split = [](float from, float length) {
        std::vector<std::pair<float, float>> parts;  // (start fraction of the range, texture start)
        float end = from + length;
        float t = from;
        while (t < end - 1e-6f) {
            float next = std::min(end, std::floor(t) + 1.0f);
            parts.push_back({t, next});
            t = next;
        }
        return parts;
    };
    std::vector<PaintVertex> v;
    std::vector<int> idx;
    auto us = split(uv.x, uv.width);
    auto vs = split(uv.y, uv.height);
    for (auto [u0, u1] : us) {
        for (auto [v0, v1] : vs) {
            // Local rectangle covered by this piece. Image v grows downwards, local y upwards.
            float lx0 = local.x + (u0 - uv.x) / uv.width * local.width;
            float lx1 = local.x + (u1 - uv.x) / uv.width * local.width;
            float ly1 = local.YMax() - (v0 - uv.y) / uv.height * local.height;
            float ly0 = local.YMax() - (v1 - uv.y) / uv.height * local.height;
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
    Triangles(v, idx, sprite, Blend::Alpha);
    if (flash.a > 0 && (flash.r > 0 || flash.g > 0 || flash.b > 0)) {
        Color add{flash.r, flash.g, flash.b, flash.a * color.a};
        for (auto& vertex : v) vertex.color = add;
        Triangles(v, idx, sprite, Blend::Additive);
    }
}

SpritePtr Painter::RasterizeText(const TextRequest& request) {
    if (!_backend || !_text || !_backend->DrawsText()) return nullptr;
    return _text->Rasterize(request);
}

}  // namespace engine::render
