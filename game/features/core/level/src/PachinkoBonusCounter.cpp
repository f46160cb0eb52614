/*
 * Counts ball hits on a bonus object and, once enough have landed, breaks it and pays out a burst
 * of extra balls. Init supplies the settings and services; after that, collisions drive the count,
 * and the hit that reaches the target goes through Break into the BonusSequence coroutine. That
 * coroutine freezes the game, releases the balls, waits out a cooldown and re-arms the collider.
 * Perk updates change the reward on a separate path, and the sequence reads the reward when the
 * burst happens. The global time scale is shared with popups, so _frozen records that this counter
 * has stopped it.
 */
#include "core/level/PachinkoBonusCounter.h"

#include "core/audio/AudioManager.h"
#include "core/camera/CoreGameplayCamera.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/popups/PopupManager.h"
#include "core/services/perks/PerksService.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tasks/Awaiters.h"

namespace game {

const int PachinkoBonusCounter::BounceTrigger = engine::render::Animator::StringToHash("Bounce");
const int PachinkoBonusCounter::BreakTrigger = engine::render::Animator::StringToHash("Break");
const int PachinkoBonusCounter::AppearTrigger = engine::render::Animator::StringToHash("Appear");

namespace {

// Takes a pointer to member, so the caller names a collection before knowing whether an
// AudioManager exists; without an instance the call does nothing.
void Play(SoundCollection AudioManager::*collection) {
    if (auto* audio = AudioManager::Instance()) audio->PlaySFXFromCollection(audio->*collection);
}

}  // namespace

void PachinkoBonusCounter::Init(std::shared_ptr<PerksService> perksService,
                                engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner,
                                engine::Handle<CoreGameplayCamera> coreGameplayCamera,
                                const GameSettings& gameSettings,
                                engine::Handle<engine::SceneObject> hudParentObject,
                                engine::Handle<PopupManager> popupManager) {
    ENGINE_ASSERT_MAIN_THREAD();
    _perksService = std::move(perksService);
    _popupManager = std::move(popupManager);
    _pachinkoBallSpawner = std::move(pachinkoBallSpawner);
    _coreGameplayCamera = std::move(coreGameplayCamera);
    _hudParentObject = std::move(hudParentObject);
    _neededCollisions = gameSettings.BonusNeededCollisions();
    _rewardCoins = gameSettings.BonusCoinsReward();
    _currentRewardCoins = _rewardCoins;
    _cooldownWhenBroken = static_cast<float>(gameSettings.BonusCooldown());
    _collisionShakeStrenght = gameSettings.BonusCollisionShakeStrenght();
    _collisionShakeDuration = gameSettings.BonusCollisionShakeDuration();
    _breakShakeStrenght = gameSettings.BonusBreakShakeStrenght();
    _breakShakeDuration = gameSettings.BonusBreakShakeDuration();
    UpdateFill();
    UpdateRewardText();
    // Dropping the old subscription first keeps a repeated Init from leaving two handlers, and
    // also detaches it when the new service is null.
    _perkSubscription.Dispose();
    if (_perksService) {
        _perkSubscription =
            _perksService->PerkUpdated.Add([this](config::PerkType type) { OnPerkUpdated(type); });
    }
}

void PachinkoBonusCounter::OnPerkUpdated(config::PerkType perkType) {
    if (perkType != config::PerkType::MoreBonusBalls || !_perksService) return;
    // Computed from the base reward each time, so updates replace one another: with a base of 5,
    // perk values 2 and then 4 give 7 and then 9, not 11.
    _currentRewardCoins = _rewardCoins + _perksService->GetPerkValue(config::PerkType::MoreBonusBalls);
    UpdateRewardText();
}

void PachinkoBonusCounter::UpdateRewardText() {
    _rewardTextValue = std::to_string(_currentRewardCoins);
    if (auto* text = _rewardText.Get()) text->SetText(_rewardTextValue);
}

void PachinkoBonusCounter::UpdateFill() {
    // A counter needing no hits breaks on every one: it reads as full, not as 0/0.
    _fillAmount = engine::render::FillRatio(static_cast<float>(_currentCollisions),
                                            static_cast<float>(_neededCollisions));
    if (auto* fill = _fillImage.Get()) fill->SetFillAmount(_fillAmount);
}

void PachinkoBonusCounter::SetTrigger(int id) {
    if (auto* animator = _animator.Get()) animator->SetTrigger(id);
}

void PachinkoBonusCounter::OnCollisionEnter(const engine::Collision& /*collision*/) {
    // A contact reported in the step that broke the counter must not start a second sequence.
    if (IsBroken()) return;
    ++_currentCollisions;
    // With 3 hits needed, the first two bounce and the third breaks. A target of 1 or 0 breaks on
    // the first hit.
    if (_currentCollisions < _neededCollisions) {
        Play(&AudioManager::pachinkoBonusHitSound);
        SetTrigger(BounceTrigger);
        if (auto* camera = _coreGameplayCamera.Get()) {
            if (auto* shake = camera->CameraShake()) {
                shake->ShakeCamera(_collisionShakeStrenght, _collisionShakeDuration, 1);
            }
        }
    } else {
        Play(&AudioManager::pachinkoBonusBreakSound);
        Break();
    }
    UpdateFill();
}

// Clears the count before OnCollisionEnter refreshes the fill, so with a positive target the bar
// empties at the moment of breaking.
void PachinkoBonusCounter::Break() {
    _currentCollisions = 0;
    if (auto* collider = _collider.Get()) collider->SetEnabled(false);
    SetTrigger(BreakTrigger);
    StopSequence();
    // Linked to the destroy token, so the sequence is cancelled either by StopSequence or by the
    // component's destruction.
    _sequence = engine::tasks::CancellationTokenSource::CreateLinked({DestroyCancellationToken()});
    BonusSequence(_sequence->Token()).Forget();
}

engine::tasks::Task<void> PachinkoBonusCounter::BonusSequence(engine::tasks::CancellationToken token) {
    try {
        engine::Time::SetTimeScale(0);
        _frozen = true;
        if (auto* hud = _hudParentObject.Get()) hud->SetActive(false);
        auto* camera = _coreGameplayCamera.Get();
        if (auto* zoom = camera ? camera->CameraZoomAndMove() : nullptr) {
            zoom->TriggerZoomAndMove(_cameraZoomAmount, _cameraMovementYAmount, ZoomResetDelaySeconds);
        }
        // Must be a realtime delay: scaled time stands still at scale 0 and the wait would not
        // end.
        co_await engine::tasks::Delay(FreezeSeconds, engine::tasks::DelayType::Realtime, token);

        // A popup shown during the freeze (a level-up, the hero's death) keeps its pause.
        auto* popups = _popupManager.Get();
        // If a popup holds the pause, the scaled delays below wait until time runs again.
        if (!popups || !popups->IsGamePausedByPopup()) engine::Time::SetTimeScale(1);
        _frozen = false;
        if (auto* hud = _hudParentObject.Get()) hud->SetActive(true);
        co_await engine::tasks::Delay(BurstDelaySeconds, engine::tasks::DelayType::Scaled, token);

        Play(&AudioManager::pachinkoBonusRewardSound);
        // Fetched again because the camera may have been destroyed while the coroutine was
        // suspended.
        camera = _coreGameplayCamera.Get();
        if (auto* shake = camera ? camera->CameraShake() : nullptr) {
            shake->ShakeCamera(_breakShakeStrenght, _breakShakeDuration, 1);
        }
        if (auto* spawner = _pachinkoBallSpawner.Get()) {
            engine::Vec3 position = GetTransform().Position();
            // The reward is a number of spawn attempts, and a perk gained during the freeze
            // already counts. Zero spawns nothing.
            for (int i = 0; i < _currentRewardCoins; ++i) spawner->TrySpawn(false, position);
        }
        co_await engine::tasks::Delay(_cooldownWhenBroken, engine::tasks::DelayType::Scaled, token);
    } catch (const engine::tasks::OperationCanceledException&) {
        co_return;  // the counter is gone (or the run ended): nothing of it may be touched
    }
    _currentCollisions = 0;
    UpdateFill();
    if (auto* collider = _collider.Get()) collider->SetEnabled(true);
    SetTrigger(AppearTrigger);
    // No await follows, so cancelling its own source here interrupts nothing and just releases it.
    StopSequence();
}

void PachinkoBonusCounter::StopSequence() {
    if (!_sequence) return;
    // Moved out first, so code that runs during Cancel and calls StopSequence again finds nothing
    // to stop.
    auto sequence = std::move(_sequence);
    sequence->Cancel();
    sequence->Dispose();
}

// A cancelled sequence returns without clearing _frozen, which is why the flag can still be tested
// after StopSequence.
void PachinkoBonusCounter::OnDestroy() {
    _perkSubscription.Dispose();
    StopSequence();
    // Destroyed during the freeze (the run torn down): do not leave the whole game stopped.
    if (_frozen) engine::Time::SetTimeScale(1);
    _frozen = false;
}

}  // namespace game
