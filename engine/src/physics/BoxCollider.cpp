/*
 * Describes a box; a new size rebuilds the shape while it is shown.
 */
#include "engine/physics/BoxCollider.h"

namespace engine::physics {

void BoxCollider::SetSize(Vec2 size) {
    _size = size;
    ShapeChanged();
}

ShapeDef BoxCollider::DescribeShape() const {
    return ShapeDef::Box(_size);
}

}  // namespace engine::physics
