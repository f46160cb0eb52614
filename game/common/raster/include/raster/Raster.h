#pragma once
// Raster: an RGBA image being painted by code, with straight-alpha "over" blending and anti-aliased
// primitives, for the game's procedural art (the level's backdrops and icons, the interface's icons).
// Coordinates are pixels, y down; a pixel's centre is at (x + 0.5, y + 0.5). Optionally x wraps, so an image
// can tile horizontally. Not thread-safe.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace game {

class Raster {
  public:
    Raster(int width, int height, bool wrapX = false);
    int Width() const { return _w; }
    int Height() const { return _h; }

    // Coverage 0..1 of colour c over the pixel at (x, y); outside the image nothing happens (but x
    // wraps when the raster does).
    void Blend(int x, int y, engine::Color c, float coverage = 1);
    // Fills column x from row `top` (fractional, anti-aliased) to the bottom.
    void FillBelow(int x, float top, engine::Color c);
    void Disc(float cx, float cy, float r, engine::Color c);
    // The band between radii `inner` and `outer`.
    void Ring(float cx, float cy, float inner, float outer, engine::Color c);
    // A stroke of half-width `r` from a to b with round ends.
    void Capsule(engine::Vec2 a, engine::Vec2 b, float r, engine::Color c);
    // Any simple polygon (even-odd), 4 x 4 samples a pixel.
    void Polygon(const std::vector<engine::Vec2>& points, engine::Color c);
    // A filled triangle pointing up: apex (cx, top), base from cx - halfBase to cx + halfBase at bottom.
    void Spike(float cx, float top, float bottom, float halfBase, engine::Color c);
    void VerticalGradient(engine::Color top, engine::Color bottom);

    engine::render::SpritePtr ToSprite(std::string name, float pixelsPerUnit);

  private:
    int _w, _h;
    bool _wrap;
    std::vector<std::uint8_t> _px;
};

}  // namespace game
