#pragma once
// SDL surfaces to and from our images (inside the render area only).
#include <SDL.h>

#include <memory>

#include "engine/render/Sprite.h"

namespace engine::render::detail {

// Copies a surface of any format into a new RGBA sprite; null when it cannot be converted.
std::shared_ptr<Sprite> SurfaceToSprite(SDL_Surface* surface);

}  // namespace engine::render::detail
