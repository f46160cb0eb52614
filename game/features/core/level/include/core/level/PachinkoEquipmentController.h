#pragma once
// PachinkoEquipmentController: the row of equipment buckets at the bottom of the board, shared by
// every layout. Init numbers the buckets in list order and shows each at its equipment's current
// level (from the run's hero service) with the level-1 icon of the run's EquipmentVisualsSettings.
// A ball entering a bucket goes back to the level's ball spawner; when it completes the bucket's
// count, the equipment levels up through the hero service and the bucket shows the new level and
// its icon (the old icon stays when the new level has none). Without a hero service (or for a kind
// without configuration rows) buckets still take balls but never level. Main thread only.
#include <memory>
#include <vector>

#include "config/generated/EquipmentType.h"
#include "core/level/PachinkoEquipment.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace game {

class CoreGameplayContext;
class EquipmentVisualsSettings;
class GameplayConfigScriptable;
class HeroService;
class PachinkoBallSpawner;

class PachinkoEquipmentController final : public engine::Component {
  public:
    // Editor field: the buckets, left to right.
    std::vector<engine::Handle<PachinkoEquipment>> _equipments;

    void Init(const CoreGameplayContext& context);
    // The buckets' callback.
    void OnBallEnteredEquipment(int index, int ballId, bool neededBallsReached);

    const engine::Handle<PachinkoBallSpawner>& BallSpawner() const { return _pachinkoBallSpawner; }

  private:
    // The icon of a kind at a level, or null without one.
    engine::render::SpritePtr EquipmentSprite(config::EquipmentType type, int level) const;

    std::shared_ptr<HeroService> _heroService;
    std::shared_ptr<const GameplayConfigScriptable> _config;  // keeps the visuals settings alive
    const EquipmentVisualsSettings* _equipmentVisualsSettings = nullptr;
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
};

}  // namespace game
