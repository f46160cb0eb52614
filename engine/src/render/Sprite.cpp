/*
 * Decodes PNG data into sprites and shares them by key. LoadSprite tries its cache, then the asset
 * catalogue and last the embedded files, whose bytes pass through DecodePng and SurfaceToSprite. A
 * sprite that is missing or cannot be decoded ends in an exception.
 */
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "ImageIo.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/EmbeddedFiles.h"

namespace engine::render {

namespace detail {

// The caller keeps ownership of `surface` and gets null if the conversion fails.
std::shared_ptr<Sprite> SurfaceToSprite(SDL_Surface* surface) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->width = rgba->w;
    sprite->height = rgba->h;
    sprite->rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad its rows, while the sprite's rows are exactly width *
    // 4 bytes.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4,
                  sprite->rgba.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return sprite;
}

}  // namespace detail

SpritePtr DecodePng(std::string_view bytes, std::string name, float pixelsPerUnit) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream, also on failure.
    SDL_Surface* surface = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
    if (!surface) throw std::runtime_error("Cannot decode sprite '" + name + "': " + IMG_GetError());
    auto sprite = detail::SurfaceToSprite(surface);
    SDL_FreeSurface(surface);
    if (!sprite) throw std::runtime_error("Cannot convert sprite '" + name + "': " + SDL_GetError());
    sprite->name = std::move(name);
    // Sizes are divided by this value, so it must be positive.
    sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return sprite;
}

SpritePtr LoadSprite(std::string_view key, float pixelsPerUnit) {
    static std::mutex mutex;
    // The scale is part of the key: one image at 50 and at 100 pixels per unit makes two sprites.
    // Entries stay until the program ends.
    static std::map<std::pair<std::string, float>, SpritePtr> cache;
    // Held during loading, so two threads do not decode the same sprite twice. The mutex is not
    // recursive, so nothing loaded below may call LoadSprite.
    std::lock_guard lock(mutex);
    auto cacheKey = std::make_pair(std::string(key), pixelsPerUnit);
    if (auto it = cache.find(cacheKey); it != cache.end()) return it->second;
    auto& catalogue = assets::AssetSystem::Instance();
    if (catalogue.HasKey(cacheKey.first)) {
        auto asset = std::dynamic_pointer_cast<SpriteAsset>(catalogue.LoadNow(cacheKey.first));
        // A catalogue sprite is used as it is; the requested scale is not applied to it here.
        if (asset && asset->GetSprite()) return cache[cacheKey] = asset->GetSprite();
    }
    auto bytes = assets::EmbeddedFiles::Find("sprites/" + std::string(key) + ".png");
    if (!bytes) throw std::runtime_error("Missing sprite: " + std::string(key));
    auto sprite = DecodePng(*bytes, std::string(key), pixelsPerUnit);
    cache[cacheKey] = sprite;
    return sprite;
}

}  // namespace engine::render
