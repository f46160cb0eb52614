/*
 * Multiplies balls that pass through a gate by spawning extra ones where they entered.
 * OnTriggerEnter ignores colliders in _noMultiplicationColliders, and Exclude puts both the
 * entering collider and the new balls there, so that copies do not multiply again on the spot.
 * ReleaseRoutine takes each entry out after ExclusionSeconds. The multiplier follows perk updates
 * until OnDestroy ends the subscription.
 */
#include "core/level/PachinkoBonusMultiplier.h"

#include <algorithm>

#include "core/audio/AudioManager.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/services/perks/PerksService.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void PachinkoBonusMultiplier::Init(std::shared_ptr<PerksService> perksService,
                                   engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner) {
    ENGINE_ASSERT_MAIN_THREAD();
    _perksService = std::move(perksService);
    _pachinkoBallSpawner = std::move(pachinkoBallSpawner);
    // Called directly because the handler below hears only of later changes, while the perk may
    // already have a value.
    UpdateMultiplier();
    _perkSubscription.Dispose();
    if (_perksService) {
        _perkSubscription = _perksService->PerkUpdated.Add([this](config::PerkType type) {
            if (type == config::PerkType::IncreasePachinkoMultiplier) UpdateMultiplier();
        });
    }
}

void PachinkoBonusMultiplier::UpdateMultiplier() {
    int bonus = _perksService ? _perksService->GetPerkValue(config::PerkType::IncreasePachinkoMultiplier) : 0;
    // Starts from the initial value each time, so repeated updates do not pile up: 2 with a bonus
    // of 1 gives "x3".
    _currentMultiplier = _initialMultiplier + bonus;
    _multiplierTextValue = "x" + std::to_string(_currentMultiplier);
    if (auto* text = _multiplierText.Get()) text->SetText(_multiplierTextValue);
}

void PachinkoBonusMultiplier::OnTriggerEnter(const engine::Collision& contact) {
    engine::Handle<engine::Component> entering = contact.otherCollider;
    auto* enteringCollider = entering.Get();
    if (!enteringCollider) return;
    if (std::find(_noMultiplicationColliders.begin(), _noMultiplicationColliders.end(), entering) !=
        _noMultiplicationColliders.end()) {
        return;
    }
    // Comes before the spawner check, so a ball is shut out for a while even if nothing can be
    // spawned.
    Exclude(entering);
    if (auto* animation = _animation.Get()) animation->Play();

    double now = engine::Time::GameTime();
    // Limits the sound alone; balls arriving within the cooldown are still multiplied.
    if (now - _lastSoundTime >= _soundCooldown) {
        if (auto* audio = AudioManager::Instance())
            audio->PlaySFXFromCollection(audio->pachinkoMultiplierSound);
        _lastSoundTime = now;
    }

    auto* spawner = _pachinkoBallSpawner.Get();
    if (!spawner) return;
    engine::Vec3 position = enteringCollider->GetTransform().Position();
    // The entering ball counts as one, so x3 spawns two more, and a multiplier of 1 or less spawns
    // none.
    for (int i = 0; i < _currentMultiplier - 1; ++i) {
        engine::Handle<engine::physics::Collider> released;
        // Only a successful spawn yields a collider to exclude.
        if (spawner->TrySpawn(false, position, released)) Exclude(released);
    }
}

void PachinkoBonusMultiplier::Exclude(engine::Handle<engine::Component> collider) {
    // Each entry added here is paired with one ReleaseRoutine, which removes one entry.
    _noMultiplicationColliders.push_back(collider);
    ReleaseRoutine(std::move(collider), DestroyCancellationToken()).Forget();
}

engine::tasks::Task<void> PachinkoBonusMultiplier::ReleaseRoutine(engine::Handle<engine::Component> collider,
                                                                  engine::tasks::CancellationToken token) {
    try {
        co_await engine::tasks::Delay(ExclusionSeconds, engine::tasks::DelayType::Scaled, token);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // the gate is gone
    }
    // Searched again after the wait, because other entries may have come and gone and moved this
    // one.
    auto it = std::find(_noMultiplicationColliders.begin(), _noMultiplicationColliders.end(), collider);
    if (it != _noMultiplicationColliders.end()) _noMultiplicationColliders.erase(it);
}

void PachinkoBonusMultiplier::OnDestroy() {
    _perkSubscription.Dispose();
}

}  // namespace game
