#pragma once
// PoisonVialHeroEquipment: vials thrown like the wand's bolts (scaled to the row's
// visualSizeChange) that burst where they were aimed: the poison cloud plays there, the vial's hit
// sound plays, and every enemy within areaDamageRange (in x and y) of the current target takes the
// damage, in the service's order; with the target gone, the area is centred where the vial landed.
// Two vials are pooled in advance. Main thread only.
#include "core/level/characters/MagicWandHeroEquipment.h"
#include "engine/render/ClipAnimation.h"

namespace game {

class PoisonVialHeroEquipment final : public MagicWandHeroEquipment {
  public:
    // Editor fields.
    engine::Handle<engine::render::ParticleBurst> _poisonParticles;
    // Optional: the puddle under the cloud, scaled to the area and played at each burst.
    engine::Handle<engine::render::ClipAnimation> _poisonArea;

    PoisonVialHeroEquipment() { _initialBulletCount = 2; }

  protected:
    HeroEquipmentType SoundType() const override { return HeroEquipmentType::PoisonVial; }
    config::EquipmentType PerkType() const override { return config::EquipmentType::PoisonVial; }

    void FireBullet() override;
    void TargetHit(BulletData& bulletData) override;
};

}  // namespace game
