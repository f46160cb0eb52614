#pragma once
// IconPainter: paints small square icons from shapes given in unit coordinates (0..1, y down), each
// edge anti-aliased from its signed distance, blended "over" in straight alpha. For the interface's
// procedural icons (perk icons, the settings gear); not for anything drawn every frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace game {

class IconPainter {
  public:
    explicit IconPainter(int size);

    void Circle(engine::Vec2 centre, float radius, engine::Color color);
    void Ring(engine::Vec2 centre, float radius, float width, engine::Color color);
    // A segment with round ends, `radius` thick on each side.
    void Capsule(engine::Vec2 a, engine::Vec2 b, float radius, engine::Color color);
    // A convex polygon, points in either winding.
    void Polygon(const std::vector<engine::Vec2>& points, engine::Color color);

    engine::render::SpritePtr ToSprite(std::string name) const;

  private:
    // Blends `color` wherever `distance` (unit coordinates, negative inside) says the shape is.
    template <class DistanceFn>
    void Fill(engine::Vec2 min, engine::Vec2 max, engine::Color color, DistanceFn distance);
    void Blend(int x, int y, engine::Color color, float coverage);

    int _size;
    std::vector<float> _rgba;  // straight alpha, 0..1
};

}  // namespace game
