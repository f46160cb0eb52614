#pragma once
// A convex polygon of 3 to 8 points in the object's local space; the convex hull of the points is
// used. Too few, too many or collinear points are refused with std::invalid_argument when the shape
// is built (logged by the scene, and the collider stays without a shape).
#include <vector>

#include "engine/physics/PointsCollider.h"

namespace engine::physics {

class PolygonCollider : public PointsCollider {
  public:
    explicit PolygonCollider(std::vector<Vec2> points = {})
        : PointsCollider(ShapeType::Polygon, std::move(points)) {}
};

}  // namespace engine::physics
