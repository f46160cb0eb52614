// The bonus parts of a board layout and the bucket row, as far as the level initialises them.
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/PachinkoBonusBreakable.h"
#include "core/level/PachinkoBonusCounter.h"
#include "core/level/PachinkoBonusManager.h"
#include "core/level/PachinkoBonusMultiplier.h"
#include "core/level/PachinkoEquipment.h"
#include "core/level/PachinkoEquipmentController.h"
#include "core/ui/CoreGameplayUIContainer.h"

namespace game {
namespace {

// An absent level gives an empty handle instead of failing, so the parts can be set up without a
// spawner.
engine::Handle<PachinkoBallSpawner> SpawnerOf(const CoreGameplayContext& context) {
    auto* level = context.CoreGameplayLevel().Get();
    return level ? level->PachinkoBallSpawner() : engine::Handle<game::PachinkoBallSpawner>();
}

}  // namespace

// Keeps the starting number apart from the running one, because hits use up the running count and
// the peg needs the original to refill it.
void PachinkoBonusBreakable::Init(int neededCollisions, float appearCooldown) {
    _initialNeededCollisions = neededCollisions;
    _neededCollisions = neededCollisions;
    _appearCooldown = appearCooldown;
}

// Copies the settings into members, so a later change to them has no effect until Init runs again.
void PachinkoBonusCounter::Init(engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner,
                                engine::Handle<CoreGameplayCamera> coreGameplayCamera,
                                const GameSettings& gameSettings,
                                engine::Handle<engine::SceneObject> hudParentObject) {
    _pachinkoBallSpawner = std::move(pachinkoBallSpawner);
    _coreGameplayCamera = std::move(coreGameplayCamera);
    _hudParentObject = std::move(hudParentObject);
    _neededCollisions = gameSettings.BonusNeededCollisions();
    _rewardCoins = gameSettings.BonusCoinsReward();
    // The current reward starts at the base value; the base is kept separately so that a bonus can
    // be added to it afresh.
    _currentRewardCoins = _rewardCoins;
    _cooldownWhenBroken = static_cast<float>(gameSettings.BonusCooldown());
    _collisionShakeStrenght = gameSettings.BonusCollisionShakeStrenght();
    _collisionShakeDuration = gameSettings.BonusCollisionShakeDuration();
    _breakShakeStrenght = gameSettings.BonusBreakShakeStrenght();
    _breakShakeDuration = gameSettings.BonusBreakShakeDuration();
}

void PachinkoBonusMultiplier::Init(engine::Handle<PachinkoBallSpawner> pachinkoBallSpawner) {
    _pachinkoBallSpawner = std::move(pachinkoBallSpawner);
    // Starts at the plain initial multiplier, with no perk bonus added.
    _currentMultiplier = _initialMultiplier;
}

// Looks up the shared objects once and hands them to each part that exists. The config must be
// present in the context, since it is dereferenced at once.
void PachinkoBonusManager::Init(const CoreGameplayContext& context) {
    const GameSettings& settings = context.ScriptableConfig()->GameSettings();
    auto spawner = SpawnerOf(context);
    // Stays empty when there is no UI container, and the counter then has no HUD to hide.
    engine::Handle<engine::SceneObject> hud;
    if (auto* ui = context.CoreGameplayUIContainer().Get()) hud = ui->HudParentObject();
    if (auto* counter = _pachinkoBonusCounter.Get()) {
        counter->Init(spawner, context.CoreGameplayCamera(), settings, hud);
    }
    // The pegs need only numbers, so they get neither spawner nor camera.
    for (auto& breakable : _pachinkoBonusBreakables) {
        if (auto* b = breakable.Get()) {
            b->Init(settings.BreakablePegNeededCollisions(),
                    static_cast<float>(settings.BreakablePegCooldown()));
        }
    }
    // All gates release their extra balls through the one spawner of the level.
    for (auto& multiplier : _multipliers) {
        if (auto* m = multiplier.Get()) m->Init(spawner);
    }
}

void PachinkoEquipment::Init(int index) {
    _index = index;
}

void PachinkoEquipmentController::Init(const CoreGameplayContext& context) {
    _pachinkoBallSpawner = SpawnerOf(context);
    for (std::size_t i = 0; i < _equipments.size(); ++i) {
        // The index is the slot in _equipments, empty slots included: if slot 1 is empty, the
        // buckets around it still get 0 and 2.
        if (auto* bucket = _equipments[i].Get()) bucket->Init(static_cast<int>(i));
    }
}

}  // namespace game
