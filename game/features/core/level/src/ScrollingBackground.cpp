/*
 * Scrolls a sprite's texture sideways at a base speed plus a share of the hero's speed, and only
 * while the hero is moving. Init takes the hero service and subscribes to its movement event; the
 * handler updates the flag and the speed, and OnUpdate turns both into a texture offset.
 */
#include "core/level/ScrollingBackground.h"

#include "core/context/CoreGameplayContext.h"
#include "core/services/hero/HeroService.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void ScrollingBackground::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    Init(context.HeroService());
}

void ScrollingBackground::Init(std::shared_ptr<HeroService> heroService) {
    ENGINE_ASSERT_MAIN_THREAD();
    _heroService = std::move(heroService);
    _move = HeroSpeed() > 0.01f;
    ChangeMovementSpeed();
    // The old subscription goes first, so a repeated Init leaves one handler at most and a null
    // service leaves none.
    _speedChanged.Dispose();
    if (_heroService) {
        _speedChanged = _heroService->HeroMovementSpeedChanged.Add(
            [this](bool moving) { OnHeroMovementSpeedChanged(moving); });
    }
}

float ScrollingBackground::HeroSpeed() const {
    return _heroService ? _heroService->HeroMovementSpeed() : 0.0f;
}

void ScrollingBackground::ChangeMovementSpeed() {
    ENGINE_ASSERT_MAIN_THREAD();
    _currentScrollSpeed = _scrollSpeed + HeroSpeed() * _heroMovementSpeedMultiplier;
}

void ScrollingBackground::OnHeroMovementSpeedChanged(bool moving) {
    ENGINE_ASSERT_MAIN_THREAD();
    _move = moving;
    // A stop keeps the old speed, which does no harm because OnUpdate returns early while _move is
    // false.
    if (moving) ChangeMovementSpeed();
}

void ScrollingBackground::OnStart() {
    _renderer = Owner().GetComponent<engine::render::SpriteRenderer>();
    if (auto* r = _renderer.Get()) _offset = r->GetTextureOffset();
}

void ScrollingBackground::OnUpdate() {
    if (!_move) return;
    _offset.x += _currentScrollSpeed * engine::Time::DeltaTime();
    if (auto* r = _renderer.Get()) r->SetTextureOffset(_offset);
}

void ScrollingBackground::OnDestroy() {
    _speedChanged.Dispose();
}

}  // namespace game
