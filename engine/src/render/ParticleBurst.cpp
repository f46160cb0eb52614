/*
 * Simulates and draws a burst of particles held in one vector. Emit appends them at the
 * transform's position and clears the late-update idle flag. Each late update hands the frame's
 * delta to Step, which ages, moves and drops particles and sets the flag again once none remain.
 * Draw only reads the vector and derives size and colour from each particle's age.
 */
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine::render {

void ParticleBurst::Emit(int count) {
    ENGINE_ASSERT_MAIN_THREAD();
    const ParticleBurstSettings& s = _settings;
    // A burst that does not fit is cut, not queued: with a limit of 100 and 90 alive, Emit(50)
    // adds 10. The outer max covers a limit lowered below the number alive.
    const int room = std::max(0, s.maxParticles - AliveCount());
    count = std::min(count, room);
    if (count <= 0) return;
    const Vec2 origin = GetTransform().Position().xy();
    _particles.reserve(_particles.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        float angle = (s.directionDegrees + Random::Range(-0.5f, 0.5f) * s.spreadDegrees) * kDeg2Rad;
        float speed = Random::Range(std::min(s.speedMin, s.speedMax), std::max(s.speedMin, s.speedMax));
        p.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.position = origin;
        if (s.emitRadius > 0) {
            // sqrt keeps the disc evenly filled.
            float r = s.emitRadius * std::sqrt(Random::Value());
            float a = Random::Range(0.0f, 360.0f) * kDeg2Rad;
            p.position += Vec2{std::cos(a), std::sin(a)} * r;
        }
        // The floor keeps the lifetime above zero, because ColorOf and SizeOf divide by it.
        p.lifetime = std::max(1e-3f, Random::Range(std::min(s.lifetimeMin, s.lifetimeMax),
                                                   std::max(s.lifetimeMin, s.lifetimeMax)));
        p.size = std::max(0.0f, s.size);
        _particles.push_back(p);
    }
    SetLateUpdateIdle(false);
}

void ParticleBurst::Step(float seconds) {
    if (seconds <= 0 || _particles.empty()) return;
    const Vec2 gravity{0, -_settings.gravity * seconds};
    // One pass: the dead are dropped as the living move, keeping their order.
    std::size_t kept = 0;
    for (std::size_t i = 0, n = _particles.size(); i < n; ++i) {
        Particle p = _particles[i];
        p.age += seconds;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so gravity 10 over a 0.1 s step moves a resting
        // particle by -0.1 in that same step.
        p.velocity += gravity;
        p.position += p.velocity * seconds;
        _particles[kept++] = p;
    }
    _particles.resize(kept);
    if (kept == 0) SetLateUpdateIdle(true);
}

void ParticleBurst::OnLateUpdate() {
    Step(_settings.unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

Color ParticleBurst::ColorOf(const Particle& p) const {
    Color c = _settings.color;
    if (_settings.fade) c.a *= 1 - Clamp01(p.age / p.lifetime);
    return c;
}

float ParticleBurst::SizeOf(const Particle& p) const {
    if (!_settings.shrink) return p.size;
    return p.size * Lerp(1, _settings.endSize, Clamp01(p.age / p.lifetime));
}

void ParticleBurst::Draw(Painter& painter, const Affine2D& worldToScreen) const {
    if (!painter.CanDraw()) return;
    const ShapeKind shape =
        _settings.shape == ParticleShape::Circle ? ShapeKind::Circle : ShapeKind::Rectangle;
    for (const Particle& p : _particles) {
        float size = SizeOf(p);
        Color color = ColorOf(p);
        if (size <= 0 || color.a <= 0) continue;
        // Positions are already in world space, so particles in flight do not follow the emitter
        // when it moves.
        Affine2D at = worldToScreen.After(Affine2D{p.position, {1, 0}, {0, 1}});
        painter.Shape(at, shape, {-size * 0.5f, -size * 0.5f, size, size}, color);
    }
}

}  // namespace engine::render
