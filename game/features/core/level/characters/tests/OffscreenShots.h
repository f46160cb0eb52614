#pragma once
// Frames of the combat drawn offscreen for the eye: a display of a given size that draws the scene
// when asked to capture it, and the frame kept as a PNG in the test's build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"

#ifndef CHARACTERS_TEST_ARTIFACT_DIR
#define CHARACTERS_TEST_ARTIFACT_DIR "."
#endif

namespace combattest {

inline std::unique_ptr<engine::render::RenderSystem> Display(int width, int height) {
    engine::render::RenderOptions options;
    options.mode = engine::render::DisplayMode::Offscreen;
    options.width = width;
    options.height = height;
    options.aspect = static_cast<float>(width) / static_cast<float>(height);
    return std::make_unique<engine::render::RenderSystem>(options);
}

inline void Save(const engine::render::FrameImage& image, const std::string& name) {
    std::string error;
    EXPECT_TRUE(
        engine::render::WritePng(std::string(CHARACTERS_TEST_ARTIFACT_DIR) + "/" + name, image, &error))
        << error;
}

}  // namespace combattest
