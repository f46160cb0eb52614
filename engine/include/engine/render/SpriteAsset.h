#pragma once
// SpriteAsset: a sprite as an addressable asset, so that sprites load by key through the asset
// system like templates and clips. Immutable; the sprite may be null (an asset that holds no image).
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/render/Sprite.h"

namespace engine::render {

class SpriteAsset final : public assets::Asset {
  public:
    explicit SpriteAsset(SpritePtr sprite) : _sprite(std::move(sprite)) {}
    const SpritePtr& GetSprite() const { return _sprite; }

  private:
    SpritePtr _sprite;
};

}  // namespace engine::render
