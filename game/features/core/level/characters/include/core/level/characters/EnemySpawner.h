#pragma once
// EnemySpawner: where enemies enter the combat area. It holds one lane node per spawn position (at
// the right edge of the combat area) and the node enemies are created under; creating the enemies of
// a wave is added with the enemies. Main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class CoreGameplayContext;

class EnemySpawner final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::SceneObject> _enemiesParent;
    std::vector<engine::Handle<engine::SceneObject>> _enemiesPositions;

    void Init(const CoreGameplayContext& context);

    bool IsInitialised() const { return _initialised; }

  private:
    bool _initialised = false;
};

}  // namespace game
