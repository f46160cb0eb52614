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
// Loads the embedded asset "sprites/<key>.png" (decoded once, then shared); throws
// std::runtime_error "Missing sprite: <key>" when there is none.
SpritePtr LoadSprite(std::string_view key, float pixelsPerUnit = 100);

}  // namespace engine::render
