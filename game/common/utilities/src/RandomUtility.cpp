/*
 * Draws random points in boxes, polygons and on the unit circle from the shared generator. Shapes
 * are sampled by rejection: a point from the bounding box is kept once the shape's test accepts
 * it.
 */
#include "utilities/RandomUtility.h"

#include <algorithm>
#include "engine/core/MainThread.h"

namespace game {

using engine::Vec2;

// Points (0,0), (4,0), (0,4) give centre (2,2) and extents (2,2); extents are half sizes.
Bounds Bounds::Of(std::span<const Vec2> points) {
    if (points.empty()) return {};
    Vec2 low = points.front(), high = points.front();
    for (const Vec2& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {(low + high) * 0.5f, (high - low) * 0.5f};
}

Vec2 RandomUtility::GetRandomPointInBounds(const Bounds& bounds) {
    ENGINE_ASSERT_MAIN_THREAD();
    float x = engine::Random::Range(bounds.center.x - bounds.extents.x, bounds.center.x + bounds.extents.x);
    float y = engine::Random::Range(bounds.center.y - bounds.extents.y, bounds.center.y + bounds.extents.y);
    return {x, y};
}

Vec2 RandomUtility::GetRandomPointInside(std::span<const Vec2> polygon) {
    ENGINE_ASSERT_MAIN_THREAD();
    Bounds bounds = Bounds::Of(polygon);
    // Fewer than three points enclose no area, so nothing is drawn.
    if (polygon.size() < 3) return bounds.center;
    return GetRandomPointInside(bounds, [polygon](Vec2 p) { return PolygonContains(polygon, p); });
}

Vec2 RandomUtility::GetRandomPointInside(const Bounds& bounds, const std::function<bool(Vec2)>& contains) {
    ENGINE_ASSERT_MAIN_THREAD();
    for (int attempt = 0; attempt < kPointAttempts; ++attempt) {
        Vec2 point = GetRandomPointInBounds(bounds);
        if (contains && contains(point)) return point;
    }
    // Reached after kPointAttempts misses, or with an empty `contains`; the centre itself is not
    // tested.
    return bounds.center;
}

Vec2 RandomUtility::OnUnitCircle() {
    ENGINE_ASSERT_MAIN_THREAD();
    float angle = engine::Random::Value() * 2.f * 3.14159265358979f;
    return {std::cos(angle), std::sin(angle)};
}

bool PolygonContains(std::span<const Vec2> polygon, Vec2 point) {
    bool inside = false;
    // With no points, size() - 1 wraps around, but the loop body never runs.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[j];
        // Exactly one end must lie above the point, so horizontal edges are skipped and the
        // division is never by zero.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace game
