#pragma once
// CoreGameplayLevel: the root component of a run's level (template "CoreGameplayLevel"). It holds
// the board (the ball spawner, three alternative board layouts with their bonus parts, the bucket
// row) and the combat area (the hero, the enemy spawner, the boss banner, the backdrops and their
// scrolling layers).
//
// Init, called once by the gameplay controller after the camera's, initialises in this order: the
// spawner, the bucket row, the hero, the enemy spawner, the bonus parts of layouts 1, 2 and 3 (all
// three, whichever is shown), the backdrop chooser, then each scrolling layer. ChangePachinkoLevel
// (the settings popup's layout button) shows the next layout, 1 -> 2 -> 3 -> 1; the choice is not
// stored. Everything lives as long as the level object. Main thread only.
#include <vector>

#include "core/level/CombatAreaBackgroundController.h"
#include "core/level/PachinkoBonusManager.h"
#include "core/level/PachinkoEquipmentController.h"
#include "core/level/ScrollingBackground.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/level/characters/EnemySpawner.h"
#include "core/level/characters/Hero.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class CoreGameplayContext;

class CoreGameplayLevel final : public engine::Component {
  public:
    static constexpr const char* TemplateKey = "CoreGameplayLevel";

    // Editor fields.
    engine::Handle<game::PachinkoBallSpawner> _pachinkoBallSpawner;
    engine::Handle<PachinkoEquipmentController> _pachinkoEquipmentController;
    engine::Handle<game::Hero> _hero;
    engine::Handle<game::EnemySpawner> _enemySpawner;
    engine::Handle<engine::SceneObject> _pachinkoLevel1;
    engine::Handle<engine::SceneObject> _pachinkoLevel2;
    engine::Handle<engine::SceneObject> _pachinkoLevel3;
    engine::Handle<PachinkoBonusManager> _pachinkoBonusManagerLevel1;
    engine::Handle<PachinkoBonusManager> _pachinkoBonusManagerLevel2;
    engine::Handle<PachinkoBonusManager> _pachinkoBonusManagerLevel3;
    std::vector<engine::Handle<ScrollingBackground>> _scrollingBackgrounds;
    engine::Handle<engine::SceneObject> _bossIntroBanner;
    engine::Handle<CombatAreaBackgroundController> _combatAreaBackgroundController;

    const engine::Handle<game::PachinkoBallSpawner>& PachinkoBallSpawner() const {
        return _pachinkoBallSpawner;
    }
    const engine::Handle<game::EnemySpawner>& EnemySpawner() const { return _enemySpawner; }
    const engine::Handle<game::Hero>& Hero() const { return _hero; }
    const engine::Handle<engine::SceneObject>& BossIntroBanner() const { return _bossIntroBanner; }

    void Init(const CoreGameplayContext& context);
    void ChangePachinkoLevel();

    // The layout shown, 1 to 3, or 0 when none is.
    int ShownPachinkoLevel() const;
};

}  // namespace game
