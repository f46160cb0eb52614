/*
 * Picks one of three combat backdrops at each Init and stores the number of the next one in the
 * preferences, so that successive runs cycle through them. The pachinko board's backdrop gets the
 * sprite of the same number.
 */
#include "core/level/CombatAreaBackgroundController.h"

#include "engine/core/MainThread.h"
#include "engine/prefs/StoredPreferences.h"

namespace game {

void CombatAreaBackgroundController::Init(const CoreGameplayContext& /*context*/) {
    ENGINE_ASSERT_MAIN_THREAD();
    Init();
}

void CombatAreaBackgroundController::Init() {
    ENGINE_ASSERT_MAIN_THREAD();
    auto& prefs = engine::prefs::StoredPreferences::Instance();
    int number = prefs.HasKey(BackgroundNum) ? prefs.GetInt(BackgroundNum) : 1;
    // Any other value is left alone: the template's own backdrop shows and nothing is stored.
    if (number < 1 || number > 3) {
        _shown = 0;
        return;
    }

    engine::SceneObject* backgrounds[] = {_background1.Get(), _background2.Get(), _background3.Get()};
    const engine::render::SpritePtr* sprites[] = {&_pachinkoBackgroundSprite1, &_pachinkoBackgroundSprite2,
                                                  &_pachinkoBackgroundSprite3};
    for (int i = 0; i < 3; ++i) {
        if (backgrounds[i]) backgrounds[i]->SetActive(i + 1 == number);
    }
    if (auto* renderer = _pachinkoBackgroundRenderer.Get()) renderer->SetSprite(*sprites[number - 1]);
    // Steps 1 to 2, 2 to 3 and 3 back to 1 for the next Init; the backdrop shown now keeps
    // `number`.
    prefs.SetInt(BackgroundNum, number % 3 + 1);
    _shown = number;
}

}  // namespace game
