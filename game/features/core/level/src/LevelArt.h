#pragma once
// The level's procedural pictures: the three backdrops' layers and the board pictures. Every image
// is made once per process and shared. Layers tile horizontally (their shapes repeat with the
// image's width), so a layer can scroll by its texture offset without a seam. Main thread only.
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace game::level_art {

enum class Layer { Sky, Clouds, Far, Mid, Near };
inline constexpr int kLayerCount = 5;

struct LayerPlacement {
    float bottom;  // world y of the image's lower edge
    float height;  // world units
    float scrollSpeed;
    float heroSpeedMultiplier;
    int sortingOrder;
};

// Where a layer sits in the combat area, and how fast it scrolls.
LayerPlacement Placement(Layer layer);
// The combat area's width covered by each layer, wide enough for screens wider than 9:19.5.
inline constexpr float kBackdropWidth = 8.0f;
// The ground line the hero and the enemies stand on.
inline constexpr float kGroundY = 3.42f;

// theme: 1 to 3.
engine::render::SpritePtr BackdropLayer(int theme, Layer layer);
engine::render::SpritePtr BoardPicture(int theme);

}  // namespace game::level_art
