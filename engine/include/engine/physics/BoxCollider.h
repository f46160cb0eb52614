#pragma once
// An axis-aligned box in the object's local space (it turns and scales with the object).
#include "engine/physics/Collider.h"

namespace engine::physics {

class BoxCollider : public Collider {
  public:
    explicit BoxCollider(Vec2 size = {1, 1}) : _size(size) {}
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 size);

  protected:
    ShapeDef DescribeShape() const override;

  private:
    Vec2 _size;
};

}  // namespace engine::physics
