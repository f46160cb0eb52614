/*
 * Reads single pixels of a captured image and converts images to and from PNG files through
 * SDL_image.
 */
#include "engine/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

#include "ImageIo.h"

namespace engine::render {

Color FrameImage::At(int x, int y) const {
    // Positions outside the image read as transparent instead of failing.
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Four bytes per pixel, row after row: with width 10, the pixel (3, 2) starts at byte 92.
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    // The buffer may be shorter than width and height claim.
    if (i + 3 >= rgba.size()) return Color::Clear();
    return {rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, rgba[i + 3] / 255.f};
}

bool WritePng(const std::string& path, const FrameImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        if (error) *error = "the image is empty";
        return false;
    }
    // The surface borrows the image's pixels and does not free them, so the image must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        if (error) *error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

// Failures throw here, whereas WritePng returns false and fills `error`.
FrameImage ReadPng(const std::string& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) throw std::runtime_error("cannot read " + path + ": " + IMG_GetError());
    auto sprite = detail::SurfaceToSprite(surface);
    // The sprite has its own copy of the pixels by now.
    SDL_FreeSurface(surface);
    if (!sprite) throw std::runtime_error("cannot convert " + path);
    return FrameImage{sprite->width, sprite->height, std::move(sprite->rgba)};
}

}  // namespace engine::render
