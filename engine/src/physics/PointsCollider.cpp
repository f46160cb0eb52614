/*
 * Holds the collider's points, replaced only as a whole, and copies them with the type into shape
 * descriptions.
 */
#include "engine/physics/PointsCollider.h"

namespace engine::physics {

void PointsCollider::SetPoints(std::vector<Vec2> points) {
    _points = std::move(points);
    ShapeChanged();
}

ShapeDef PointsCollider::DescribeShape() const {
    ShapeDef shape;
    shape.type = _type;
    shape.points = _points;
    return shape;
}

}  // namespace engine::physics
