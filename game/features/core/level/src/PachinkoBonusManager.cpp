/*
 * Passes the services, handles and settings of a level to its bonus parts: the counter, the
 * breakable pegs and the multiplier gates. Init reads everything from the context once and calls
 * the Init of each part that exists, so the parts themselves never see the context.
 */
#include "core/level/PachinkoBonusManager.h"

#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "engine/core/MainThread.h"

namespace game {
namespace {

// Without a level the result is an empty handle, and the parts then skip spawning.
engine::Handle<PachinkoBallSpawner> SpawnerOf(const CoreGameplayContext& context) {
    auto* level = context.CoreGameplayLevel().Get();
    return level ? level->PachinkoBallSpawner() : engine::Handle<game::PachinkoBallSpawner>();
}

}  // namespace

void PachinkoBonusManager::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    // The context must already hold its config, because it is dereferenced here.
    const GameSettings& settings = context.ScriptableConfig()->GameSettings();
    auto spawner = SpawnerOf(context);
    if (auto* counter = _pachinkoBonusCounter.Get()) {
        counter->Init(context.PerksService(), spawner, context.CoreGameplayCamera(), settings,
                      context.HudParentObject(), context.PopupManager());
    }
    // Empty slots in the list are skipped; the rest share the same hit count and cooldown.
    for (auto& breakable : _pachinkoBonusBreakables) {
        if (auto* b = breakable.Get()) {
            b->Init(settings.BreakablePegNeededCollisions(),
                    static_cast<float>(settings.BreakablePegCooldown()));
        }
    }
    for (auto& multiplier : _multipliers) {
        if (auto* m = multiplier.Get()) m->Init(context.PerksService(), spawner);
    }
}

}  // namespace game
