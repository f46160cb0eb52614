#pragma once
// A polyline of two-sided segments in the object's local space (walls, floors, funnels). It has no
// inside, so it suits static bodies; at least 2 points. Each segment is a shape of its own: a ball
// touching two segments at once (at a corner) reports a contact with each.
#include <vector>

#include "engine/physics/PointsCollider.h"

namespace engine::physics {

class EdgeCollider : public PointsCollider {
  public:
    explicit EdgeCollider(std::vector<Vec2> points = {})
        : PointsCollider(ShapeType::Edges, std::move(points)) {}
};

}  // namespace engine::physics
