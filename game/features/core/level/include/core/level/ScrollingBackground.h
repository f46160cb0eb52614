#pragma once
// ScrollingBackground: one scrolling layer of the combat area's backdrop. While the hero walks, the
// layer's texture offset moves right at `_scrollSpeed` + the hero's speed x
// `_heroMovementSpeedMultiplier` texture widths per second of game time; while the hero stands, it
// stands. It follows the hero service's HeroMovementSpeedChanged from Init to its destruction.
// Main thread only.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class CoreGameplayContext;
class HeroService;

class ScrollingBackground final : public engine::Component {
  public:
    // Editor fields.
    float _scrollSpeed = 0.06f;
    float _heroMovementSpeedMultiplier = 0.1f;

    void Init(const CoreGameplayContext& context);
    void Init(std::shared_ptr<HeroService> heroService);
    void OnHeroMovementSpeedChanged(bool moving);
    // Recomputes the scrolling speed from the hero's current speed.
    void ChangeMovementSpeed();

    bool IsMoving() const { return _move; }
    float CurrentScrollSpeed() const { return _currentScrollSpeed; }
    engine::Vec2 Offset() const { return _offset; }

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    float HeroSpeed() const;

    std::shared_ptr<HeroService> _heroService;
    engine::Handle<engine::render::SpriteRenderer> _renderer;
    engine::Vec2 _offset{};
    bool _move = false;
    float _currentScrollSpeed = 0;
    engine::events::Subscription _speedChanged;
};

}  // namespace game
