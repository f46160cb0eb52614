#pragma once
// The base of the colliders described by a list of points in the object's local space.
#include <vector>

#include "engine/physics/Collider.h"

namespace engine::physics {

class PointsCollider : public Collider {
  public:
    const std::vector<Vec2>& Points() const { return _points; }
    void SetPoints(std::vector<Vec2> points);

  protected:
    PointsCollider(ShapeType type, std::vector<Vec2> points) : _type(type), _points(std::move(points)) {}
    ShapeDef DescribeShape() const override;

  private:
    ShapeType _type;
    std::vector<Vec2> _points;
};

}  // namespace engine::physics
