/*
 * Runs the row of buckets that catch balls and turns enough catches into equipment levels. Init
 * gives each bucket its index, a callback and its current level. A caught ball comes back through
 * that callback to OnBallEnteredEquipment, which hides it and, once the bucket has its quota,
 * levels up the equipment in HeroService and shows the result. The level itself lives in the
 * service; the bucket only displays it and counts balls.
 */
#include "core/level/PachinkoEquipmentController.h"

#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/services/hero/HeroService.h"
#include "engine/core/MainThread.h"

namespace game {

// Returns an empty sprite when there are no visuals settings; SetNewLevel then leaves the bucket's
// icon as it is.
engine::render::SpritePtr PachinkoEquipmentController::EquipmentSprite(config::EquipmentType type,
                                                                       int level) const {
    engine::render::SpritePtr sprite;
    if (_equipmentVisualsSettings) _equipmentVisualsSettings->TryGetEquipmentSprite(type, level, sprite);
    return sprite;
}

void PachinkoEquipmentController::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _heroService = context.HeroService();
    _config = context.ScriptableConfig();
    // Points into _config, so the two must be replaced together.
    _equipmentVisualsSettings = _config ? &_config->EquipmentVisualsSettings() : nullptr;
    auto* level = context.CoreGameplayLevel().Get();
    _pachinkoBallSpawner = level ? level->PachinkoBallSpawner() : engine::Handle<PachinkoBallSpawner>();
    // Buckets may be told about a ball after the row is gone; the handle reads null then.
    engine::Handle<PachinkoEquipmentController> self(
        std::static_pointer_cast<PachinkoEquipmentController>(shared_from_this()));
    for (std::size_t i = 0; i < _equipments.size(); ++i) {
        auto* bucket = _equipments[i].Get();
        if (!bucket) continue;
        // The index passed here is the slot in _equipments, which OnBallEnteredEquipment uses to
        // find the bucket again.
        bucket->Init(static_cast<int>(i), [self](int index, int ballId, bool neededBallsReached) {
            if (auto* controller = self.Get())
                controller->OnBallEnteredEquipment(index, ballId, neededBallsReached);
        });
        auto settings =
            _heroService ? _heroService->GetCurrentEquipmentSettings(bucket->EquipmentType()) : nullptr;
        if (!settings) continue;  // a kind without configuration rows has no level to show
        // The level-1 icon whatever the current level, so a locked kind already shows what it unlocks.
        bucket->SetNewLevel(settings->level, settings->ballsToUpgrade,
                            EquipmentSprite(bucket->EquipmentType(), 1));
    }
}

void PachinkoEquipmentController::OnBallEnteredEquipment(int index, int ballId, bool neededBallsReached) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Done before the checks below, so a ball disappears whether or not it completes a level.
    if (auto* spawner = _pachinkoBallSpawner.Get()) spawner->HideBall(ballId);
    // With 3 balls to upgrade, the first two stop here and the third goes on.
    if (!neededBallsReached || !_heroService) return;
    if (index < 0 || static_cast<std::size_t>(index) >= _equipments.size()) return;
    auto* bucket = _equipments[static_cast<std::size_t>(index)].Get();
    if (!bucket) return;
    const config::EquipmentType type = bucket->EquipmentType();
    _heroService->LevelUpEquipment(type);
    // Read after the level-up, so these are the new level and its own quota.
    auto settings = _heroService->GetCurrentEquipmentSettings(type);
    if (!settings) return;
    // Uses the icon of the level just reached, unlike Init, which shows level 1.
    bucket->SetNewLevel(settings->level, settings->ballsToUpgrade, EquipmentSprite(type, settings->level));
    if (auto* audio = AudioManager::Instance()) audio->PlayEquipmentLevelUpSound();
}

}  // namespace game
