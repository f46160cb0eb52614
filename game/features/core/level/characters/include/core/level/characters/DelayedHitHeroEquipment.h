#pragma once
// DelayedHitHeroEquipment: the base of the weapons whose shot is a view shown at the fire point
// whose hit lands `_cooldownToApplyDamage` seconds of game time later (javelin, sword, heal potion).
// Progress counts those seconds. One view is pooled in advance. Main thread only.
#include <memory>
#include <vector>

#include "core/level/characters/HeroEquipment.h"
#include "engine/core/SceneObject.h"

namespace game {

class DelayedHitHeroEquipment : public HeroEquipment {
  public:
    // Editor fields.
    engine::Handle<engine::SceneObject> _firePoint;
    float _cooldownToApplyDamage = 0.2f;

    void Init(const CoreGameplayContext& context, std::function<void()> heroAttackAction) override;

  protected:
    // Plays the launch sound and shows a free view at the fire point, scaled to the row's
    // visualSizeChange, from the start of its clip; Progress 0, armed.
    BulletData& ShowAtFirePoint();
    // Damages each enemy with the hit sound and effect; nothing when `enemies` is empty. Clears it.
    void HitAll(std::vector<EnemyPtr>& enemies);
    // Advances each active shot by the frame's scaled time; once past `_cooldownToApplyDamage` its
    // hit runs and it becomes inactive, its view hidden or, with `keepShown`, left playing.
    void AdvanceDelayedHits(bool keepShown);

    float _heroXPos = 0;
    std::vector<EnemyPtr> _targetEnemies;  // filled by a hit's query, empty between hits
};

}  // namespace game
