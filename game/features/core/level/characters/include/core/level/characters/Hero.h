#pragma once
// Hero: the hero's component on the figure at the left of the combat area. For now Init only keeps
// the run's hero service; health, animations and equipment are added with the hero's behaviour.
// Main thread only.
#include <memory>

#include "engine/core/Component.h"

namespace game {

class CoreGameplayContext;
class HeroService;

class Hero final : public engine::Component {
  public:
    void Init(const CoreGameplayContext& context);

    bool Dead() const { return _dead; }

  private:
    std::shared_ptr<HeroService> _heroService;
    bool _dead = false;
};

}  // namespace game
