// The level drawn offscreen at 450 x 975 with balls launched through TrySpawn: the balls show on
// the board, over the pegs, with the hero on its backdrop above. The frames are kept in the test's
// build folder: level-with-balls.png (backdrop and layout 1), level-backdrop2-layout2.png and
// level-backdrop3-layout3.png.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "palette/Palette.h"

#ifndef LEVEL_TEST_ARTIFACT_DIR
#define LEVEL_TEST_ARTIFACT_DIR "."
#endif

namespace game {
namespace {

bool Near(engine::Color a, engine::Color b, float tolerance = 0.06f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

void RenderWithBalls(int variant) {
    SCOPED_TRACE("backdrop and layout " + std::to_string(variant));
    leveltest::LevelWorld w;
    w.prefs->SetInt("BackgroundNum", variant);
    // The run's camera as the camera template fits it to 9:19.5: centred, half height 6.5.
    auto cameraObject = w.loop.GetScene().CreateObject("Camera");
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);

    w.Start();
    for (int i = 1; i < variant; ++i) w.level->ChangePachinkoLevel();
    auto& spawner = w.Spawner();
    for (int i = 0; i < 6; ++i) {
        w.loop.RunFrames(25);
        ASSERT_TRUE(spawner.TrySpawn(true, {}));
    }
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(spawner.TrySpawn(false, {-1.5f + 0.6f * i, 0.4f, 0}));
    w.loop.RunFrames(20);

    // The display joins for the one frame drawn (drawing every frame offscreen is slow).
    engine::render::RenderOptions options;
    options.mode = engine::render::DisplayMode::Offscreen;
    options.width = 450;
    options.height = 975;
    engine::render::RenderSystem display(options);
    auto image = display.Capture();
    ASSERT_TRUE(image.has_value());
    const std::string name = variant == 1 ? "level-with-balls.png"
                                          : "level-backdrop" + std::to_string(variant) + "-layout" +
                                                std::to_string(variant) + ".png";
    const std::string path = std::string(LEVEL_TEST_ARTIFACT_DIR) + "/" + name;
    std::string error;
    EXPECT_TRUE(engine::render::WritePng(path, *image, &error)) << error;

    int ballsSeen = 0, shown = 0;
    for (const auto& ball : spawner.BallPool()) {
        if (!ball->Owner().ActiveSelf()) continue;
        ++shown;
        engine::Vec2 at = camera->WorldToScreenPoint(ball->GetTransform().Position().xy());
        engine::Color pixel = image->At(static_cast<int>(at.x), image->height - 1 - static_cast<int>(at.y));
        if (Near(pixel, palette::Ball)) ++ballsSeen;
    }
    EXPECT_GE(shown, 12);  // the multiplier gates may have released more
    EXPECT_GE(ballsSeen, 10) << "balls drawn where they are";

    // The hero stands on its backdrop, above the board.
    engine::Vec2 hero =
        camera->WorldToScreenPoint(w.level->Hero()->GetTransform().Position().xy() + engine::Vec2{0, 0.42f});
    EXPECT_TRUE(Near(image->At(static_cast<int>(hero.x), image->height - 1 - static_cast<int>(hero.y)),
                     palette::Hero));
}

TEST(Level, BallsLaunchedThroughTrySpawnShowOnTheBoard) {
    for (int variant = 1; variant <= 3; ++variant) RenderWithBalls(variant);
}

}  // namespace
}  // namespace game
