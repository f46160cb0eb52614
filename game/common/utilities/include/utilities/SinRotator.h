#pragma once
// SinRotator: sways its object: rotation = m_rotationAmplitude x sin(m_time) degrees, with m_time
// growing by the scaled frame time x m_speed and reset to 0 whenever the component is shown. The
// transform is 2D, so only the z amplitude turns the object. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class SinRotator : public engine::Component {
  public:
    float m_speed = 10;
    engine::Vec3 m_rotationAmplitude{};  // degrees per axis

    float Phase() const { return m_time; }

  protected:
    void OnShow() override { m_time = 0; }
    void OnUpdate() override;

  private:
    float m_time = 0;
};

}  // namespace game
