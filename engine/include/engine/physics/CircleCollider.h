#pragma once
// A circle; its radius grows with the larger of the object's two scale factors.
#include "engine/physics/Collider.h"

namespace engine::physics {

class CircleCollider : public Collider {
  public:
    explicit CircleCollider(float radius = 0.5f) : _radius(radius) {}
    float Radius() const { return _radius; }
    void SetRadius(float radius);

  protected:
    ShapeDef DescribeShape() const override;

  private:
    float _radius;
};

}  // namespace engine::physics
