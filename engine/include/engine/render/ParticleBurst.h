#pragma once
// ParticleBurst: a one-shot spray of small procedural particles (circles or squares in one
// colour), such as a bucket's level-up sparkle. Play emits `count` particles at the object's world
// position (within `emitRadius`), each with a random direction within `spreadDegrees` around
// `directionDegrees` (0: right, 90: up), a random speed and lifetime from their ranges; they fall
// with `gravity` (world units/s^2, downwards), and over their life fade to transparent and shrink
// to `endSize` times their size, when asked to. Particles live in world space: moving the object
// does not drag the live ones along.
//
// Particles advance in the late per-frame hook on game time (held at time scale 0) unless
// `unscaledTime`; randomness comes from engine::Random, so a seeded run repeats. The particle
// array grows only when Play needs more room (never past `maxParticles`; particles that do not
// fit are not emitted); a frame allocates nothing. The render system draws the live particles of
// active, enabled bursts with the sprite renderers, ordered by sorting order (ties: hierarchy
// order) and culled by the object's layer. Hiding the burst clears it. Main thread only.
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine::render {

enum class ParticleShape { Circle, Square };

struct ParticleBurstSettings {
    int count = 16;
    ParticleShape shape = ParticleShape::Circle;
    Color color = Color::White();
    float size = 0.15f;  // world units: a circle's diameter, a square's side
    float directionDegrees = 90;
    float spreadDegrees = 360;
    float speedMin = 2, speedMax = 4;              // world units/s
    float lifetimeMin = 0.4f, lifetimeMax = 0.8f;  // seconds
    float gravity = 6;
    float emitRadius = 0;
    bool fade = true;
    bool shrink = true;
    float endSize = 0;  // fraction of the size at the end of life, when shrinking
    int maxParticles = 256;
    bool unscaledTime = false;
};

struct Particle {
    Vec2 position;  // world
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0;  // at birth
};

class ParticleBurst : public Component {
  public:
    ParticleBurst() { SetLateUpdateIdle(true); }
    explicit ParticleBurst(ParticleBurstSettings settings) : _settings(settings) { SetLateUpdateIdle(true); }

    ParticleBurstSettings& Settings() { return _settings; }
    const ParticleBurstSettings& Settings() const { return _settings; }
    void SetSettings(const ParticleBurstSettings& settings) { _settings = settings; }
    int GetSortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // Emits Settings().count particles (on top of any still alive).
    void Play() { Emit(_settings.count); }
    void Emit(int count);
    // Removes every particle.
    void Clear() {
        _particles.clear();
        SetLateUpdateIdle(true);
    }
    bool IsAlive() const { return !_particles.empty(); }
    int AliveCount() const { return static_cast<int>(_particles.size()); }
    std::span<const Particle> Particles() const { return _particles; }

    // How a particle looks now: its colour (alpha faded) and its size (shrunk).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Draws the live particles (the render system calls it).
    void Draw(Painter& painter, const Affine2D& worldToScreen) const;
    // Advances every particle by `seconds` and drops the dead ones (the late per-frame hook's work).
    void Step(float seconds);

  protected:
    void OnLateUpdate() override;
    void OnHide() override { Clear(); }

  private:
    ParticleBurstSettings _settings;
    int _sortingOrder = 0;
    std::vector<Particle> _particles;
};

}  // namespace engine::render
