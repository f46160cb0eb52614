/*
 * Describes a circle; a new radius rebuilds the shape while the collider is shown.
 */
#include "engine/physics/CircleCollider.h"

namespace engine::physics {

void CircleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

ShapeDef CircleCollider::DescribeShape() const {
    return ShapeDef::Circle(_radius);
}

}  // namespace engine::physics
