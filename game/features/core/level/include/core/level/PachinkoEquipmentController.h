#pragma once
// PachinkoEquipmentController: the row of equipment buckets at the bottom of the board, shared by
// every layout. Init numbers the buckets in list order and keeps the level's ball spawner, through
// which a bucket will send its balls back to the pool. Main thread only.
#include <vector>

#include "core/level/PachinkoEquipment.h"
#include "engine/core/Component.h"

namespace game {

class CoreGameplayContext;
class PachinkoBallSpawner;

class PachinkoEquipmentController final : public engine::Component {
  public:
    // Editor field: the buckets, left to right.
    std::vector<engine::Handle<PachinkoEquipment>> _equipments;

    void Init(const CoreGameplayContext& context);

    const engine::Handle<PachinkoBallSpawner>& BallSpawner() const { return _pachinkoBallSpawner; }

  private:
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
};

}  // namespace game
