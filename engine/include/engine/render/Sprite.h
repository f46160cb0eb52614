#pragma once
// Sprite: an immutable RGBA image in memory (8 bits per channel, straight alpha, rows top to
// bottom) with how many of its pixels make one world unit. Backends upload it to a texture the
// first time it is drawn and keep the texture as long as the sprite lives. Shared, read-only after
// construction, so it may be created on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine::render {

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    float pixelsPerUnit = 100;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};
using SpritePtr = std::shared_ptr<const Sprite>;

// Decodes a PNG held in memory; throws std::runtime_error naming `name` when it is not a PNG.
SpritePtr DecodePng(std::string_view bytes, std::string name, float pixelsPerUnit = 100);
// A sprite in the asset catalogue: images made by code (procedural art) are registered under their
// key with AssetSystem::RegisterLoader and a loader that returns one.
class SpriteAsset final : public assets::Asset {
  public:
    explicit SpriteAsset(SpritePtr sprite) : _sprite(std::move(sprite)) {}
    const SpritePtr& GetSprite() const { return _sprite; }

  private:
    SpritePtr _sprite;
};

// The sprite of `key`, made once and then shared: a SpriteAsset registered in the asset catalogue
// under that key (its own pixels per unit), else the embedded asset "sprites/<key>.png". Throws
// std::runtime_error "Missing sprite: <key>" when there is neither.
SpritePtr LoadSprite(std::string_view key, float pixelsPerUnit = 100);

}  // namespace engine::render
