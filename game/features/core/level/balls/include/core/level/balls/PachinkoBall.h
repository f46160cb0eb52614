#pragma once
// PachinkoBall: one pooled ball of the board, owned by the PachinkoBallSpawner. A ball is hidden
// from its creation until the spawner launches it, and hiding stops it. Besides its body it only
// makes sounds: one at launch, and on every contact that begins a collision sound whose volume
// grows with its speed, at most one per `_soundCooldown` seconds of game time. Sounds go to the
// audio manager when one exists; without it a ball is silent and otherwise the same.
//
// The template sets the editor fields (`_collider`, `_rb` and the three sound values). Main thread
// only.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

namespace game {

class PachinkoBall final : public engine::Component {
  public:
    // The physics layer of balls. Balls pass through one another: the board stays readable when a
    // gate or the bonus counter releases a burst, and a crowd of balls never jams between pegs.
    static constexpr int kLayer = 8;

    // Editor fields.
    float _minVelocityForSound = 2;  // units per second: slower contacts are silent
    float _soundCooldown = 0.1f;     // seconds of game time between two collision sounds
    float _maxVolumeVelocity = 10;   // units per second at which the sound is at full volume
    engine::Handle<engine::physics::Collider> _collider;
    engine::Handle<engine::physics::Body> _rb;

    int BallId() const { return _ballId; }
    void SetBallId(int id) { _ballId = id; }
    const engine::Handle<engine::physics::Collider>& Collider() const { return _collider; }
    // Shown, and simulated for at least one physics step since it was last shown, so a contact
    // being delivered now is about this flight. A ball hidden while a step's contacts are delivered
    // is out of play for the rest of them, and so is one relaunched meanwhile (its id reused): the
    // contacts recorded before belong to its earlier flight.
    bool IsInPlay() const;
    float LastSoundTime() const { return _lastSoundTime; }

    // Sets the id and hides the ball.
    void Init(int id);
    // Shows or hides the ball's object; hiding also stops the body and forgets the last sound time.
    void SetActive(bool active);
    // Shows the ball, gives it direction x speed and plays the launch sound.
    void Launch(engine::Vec2 direction, float speed);

    void PlaySimpleCollisionSound(float volume);
    void PlayCollisionSoundWithVolume(float volume);
    void PlayLaunchSound();

    // The collision sound's volume factor for an impact at `speed`, or none when it is too slow:
    // 0.3 + 0.7 x clamp(speed / maxVolumeVelocity, 0, 1) from `minVelocity` on.
    static std::optional<float> CollisionVolume(float speed, float minVelocity, float maxVolumeVelocity);

  protected:
    // The ball hides itself when it is created, not at its start hook: a start hook runs only once
    // the ball is first shown, which is its first launch, and hiding it then would lose it for the
    // run (its id no longer free, the ball no longer flying).
    void OnCreate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

  private:
    int _ballId = 0;
    float _lastSoundTime = 0;        // game time of the last collision sound
    std::uint64_t _shownAtStep = 0;  // the physics world's step count when last shown
};

}  // namespace game
