/*
 * Moves a ball between hidden and shown and turns its contacts into sounds. SetActive is the one
 * place in the class that switches the object, stops the body and stamps the physics step that
 * IsInPlay compares against; Init, OnCreate and Launch all go through it. OnCollisionEnter filters
 * a contact by cooldown and speed before it hands a volume to the audio manager.
 */
#include "core/level/balls/PachinkoBall.h"

#include <algorithm>

#include "BallSounds.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

void PachinkoBall::Init(int id) {
    ENGINE_ASSERT_MAIN_THREAD();
    _ballId = id;
    SetActive(false);
}

void PachinkoBall::SetActive(bool active) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!active) {
        if (auto* rb = _rb.Get()) {
            rb->SetVelocity({0, 0});
            rb->SetAngularVelocity(0);
        }
        _lastSoundTime = 0;
    } else if (auto* world = engine::physics::PhysicsWorld::Find(GetScene())) {
        _shownAtStep = world->StepCount();
    }
    Owner().SetActive(active);
}

bool PachinkoBall::IsInPlay() const {
    if (!Owner().ActiveInHierarchy()) return false;
    auto* world = engine::physics::PhysicsWorld::Find(GetScene());
    // A ball shown at step 100 is not in play while the count is still 100, and is from 101 on.
    // Without a physics world, being shown is enough.
    return !world || world->StepCount() > _shownAtStep;
}

void PachinkoBall::Launch(engine::Vec2 direction, float speed) {
    ENGINE_ASSERT_MAIN_THREAD();
    SetActive(true);
    if (auto* rb = _rb.Get()) rb->SetVelocity(direction * speed);
    PlayLaunchSound();
}

void PachinkoBall::PlaySimpleCollisionSound(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (ball_sounds::ManagerExists()) ball_sounds::PlayCollision(volume);
}

void PachinkoBall::PlayCollisionSoundWithVolume(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    PlaySimpleCollisionSound(volume);
}

void PachinkoBall::PlayLaunchSound() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (ball_sounds::ManagerExists()) ball_sounds::PlayLaunch();
}

std::optional<float> PachinkoBall::CollisionVolume(float speed, float minVelocity, float maxVolumeVelocity) {
    if (speed < minVelocity) return std::nullopt;
    // With limits 2 and 10, speed 5 gives 0.3 + 0.7 x 0.5 = 0.65, and speed 25 is clamped to 1.
    return 0.3f + 0.7f * std::clamp(speed / maxVolumeVelocity, 0.0f, 1.0f);
}

void PachinkoBall::OnCreate() {
    SetActive(false);
}

void PachinkoBall::OnCollisionEnter(const engine::Collision& /*collision*/) {
    const auto now = static_cast<float>(engine::Time::GameTime());
    if (now - _lastSoundTime < _soundCooldown) return;
    auto* rb = _rb.Get();
    if (!rb) return;
    auto volume = CollisionVolume(rb->Velocity().Length(), _minVelocityForSound, _maxVolumeVelocity);
    if (!volume) return;
    if (!ball_sounds::ManagerExists()) return;
    PlaySimpleCollisionSound(*volume);
    // Reached only once a sound was requested, so a slow contact or an absent manager does not
    // start the cooldown.
    _lastSoundTime = now;
}

}  // namespace game
