/*
 * Passes the run's context to the parts of the level and switches between its three board layouts.
 * The spawner, the bucket row, the hero and the enemies come first, then the bonus managers of all
 * three layouts, shown or not, then the backdrops; an empty handle is skipped. The layout shown is
 * not stored but read from the objects' active flags.
 */
#include "core/level/CoreGameplayLevel.h"

#include "core/context/CoreGameplayContext.h"
#include "engine/core/MainThread.h"

namespace game {

void CoreGameplayLevel::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* spawner = _pachinkoBallSpawner.Get()) spawner->Init(context);
    if (auto* equipment = _pachinkoEquipmentController.Get()) equipment->Init(context);
    if (auto* hero = _hero.Get()) hero->Init(context);
    if (auto* enemies = _enemySpawner.Get()) enemies->Init(context);
    for (auto* manager :
         {&_pachinkoBonusManagerLevel1, &_pachinkoBonusManagerLevel2, &_pachinkoBonusManagerLevel3}) {
        if (auto* m = manager->Get()) m->Init(context);
    }
    if (auto* backdrop = _combatAreaBackgroundController.Get()) backdrop->Init(context);
    for (auto& layer : _scrollingBackgrounds) {
        if (auto* l = layer.Get()) l->Init(context);
    }
}

int CoreGameplayLevel::ShownPachinkoLevel() const {
    const engine::Handle<engine::SceneObject>* layouts[] = {&_pachinkoLevel1, &_pachinkoLevel2,
                                                            &_pachinkoLevel3};
    for (int i = 0; i < 3; ++i) {
        if (auto* layout = layouts[i]->Get(); layout && layout->ActiveSelf()) return i + 1;
    }
    return 0;
}

void CoreGameplayLevel::ChangePachinkoLevel() {
    ENGINE_ASSERT_MAIN_THREAD();
    engine::SceneObject* layouts[] = {_pachinkoLevel1.Get(), _pachinkoLevel2.Get(), _pachinkoLevel3.Get()};
    int shown = ShownPachinkoLevel();
    if (shown == 0) return;
    layouts[shown - 1]->SetActive(false);
    // `shown` counts from 1, so shown % 3 is already the zero-based index of the next layout: 1
    // gives the second, 3 gives the first.
    if (auto* next = layouts[shown % 3]) next->SetActive(true);
}

}  // namespace game
