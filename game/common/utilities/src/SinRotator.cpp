/*
 * Advances a phase by frame time times speed and swings the rotation by its sine.
 */
#include "utilities/SinRotator.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void SinRotator::OnUpdate() {
    m_time += engine::Time::DeltaTime() * m_speed;
    GetTransform().SetRotation(m_rotationAmplitude.z * std::sin(m_time));
}

}  // namespace game
