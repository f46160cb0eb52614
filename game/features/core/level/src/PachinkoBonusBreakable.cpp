/*
 * Counts hits on a peg down to zero, takes the peg out of collisions and brings it back after a
 * cooldown. OnCollisionEnter does the counting and, on the last hit, starts AppearRoutine, which
 * waits and then restores the count, the text and the collider. _broken stays set from one to the
 * other, so a peg has no more than one pending return.
 */
#include "core/level/PachinkoBonusBreakable.h"

#include <string>

#include "core/audio/AudioManager.h"
#include "engine/core/MainThread.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void PachinkoBonusBreakable::Init(int neededCollisions, float appearCooldown) {
    ENGINE_ASSERT_MAIN_THREAD();
    _initialNeededCollisions = neededCollisions;
    _neededCollisions = neededCollisions;
    _appearCooldown = appearCooldown;
    ShowNeededCollisions();
}

void PachinkoBonusBreakable::OnCollisionEnter(const engine::Collision& /*collision*/) {
    // Contacts buffered in the step that broke the peg arrive after its collider went off.
    if (_broken) return;
    // With 3 hits needed the text goes 2, 1, 0, and the third hit breaks the peg.
    --_neededCollisions;
    ShowNeededCollisions();
    if (_neededCollisions <= 0) {
        if (auto* audio = AudioManager::Instance()) audio->PlayPachinkoBreakableBreakSound();
        _broken = true;
        if (auto* collider = _collider.Get()) collider->SetEnabled(false);
        PlayClip(_breakAnimClip);
        AppearRoutine(DestroyCancellationToken()).Forget();
    } else if (auto* audio = AudioManager::Instance()) {
        audio->PlayPachinkoBreakableHitSound();
    }
}

engine::tasks::Task<void> PachinkoBonusBreakable::AppearRoutine(engine::tasks::CancellationToken token) {
    try {
        // Scaled time, so the cooldown stands still while the time scale is 0.
        co_await engine::tasks::Delay(_appearCooldown, engine::tasks::DelayType::Scaled, token);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // the peg is gone
    }
    // Refilled before the collider comes back, so the next hit counts down from the full number.
    _neededCollisions = _initialNeededCollisions;
    ShowNeededCollisions();
    PlayClip(_appearAnimClip);
    if (auto* collider = _collider.Get()) collider->SetEnabled(true);
    _broken = false;
}

void PachinkoBonusBreakable::ShowNeededCollisions() {
    if (auto* text = _neededCollisionsText.Get()) text->SetText(std::to_string(_neededCollisions));
}

void PachinkoBonusBreakable::PlayClip(const engine::render::AnimationClipPtr& clip) {
    auto* animation = _animation.Get();
    if (!animation) return;
    animation->SetClip(clip);
    animation->Play();
}

}  // namespace game
