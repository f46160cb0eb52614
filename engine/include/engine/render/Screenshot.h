#pragma once
// Frame images read back from the renderer, and PNG files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::render {

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel

    // The pixel at (x, y), origin at the top-left corner; transparent black outside the image.
    Color At(int x, int y) const;
};

// Writes `image` as a PNG; false (with a reason in `error`, when given) when it cannot.
bool WritePng(const std::string& path, const FrameImage& image, std::string* error = nullptr);
// Reads a PNG file; throws std::runtime_error naming the file when it cannot.
FrameImage ReadPng(const std::string& path);

}  // namespace engine::render
