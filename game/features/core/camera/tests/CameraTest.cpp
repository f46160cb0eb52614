/*
 * Tests the camera rig as its template builds it: the fit to the safe area, the shake, the bonus
 * zoom, and the last two together. MakeCamera sets the screen, instantiates the template and runs
 * Init; the tests then start effects and step the loop by a number of frames. A frame is 1/60 s,
 * so the frame counts below are durations. The screen overrides and the time scale are global, and
 * the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/camera/CoreGameplayCamera.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameplayTemplates.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Display.h"
#include "engine/testing/TestLoop.h"
#include "engine/ui/Screen.h"

using namespace game;

namespace {

// Null services and empty handles are enough here, because the rig's Init does not read the
// context.
CoreGameplayContext EmptyContext() {
    return CoreGameplayContext({}, nullptr, nullptr, nullptr, {}, {}, {}, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr);
}

class CameraTest : public ::testing::Test {
  protected:
    // These settings outlive the fixture, so a frozen time scale or an odd screen would otherwise
    // carry over into the next test.
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::render::Display::SetFrameSizeOverride(std::nullopt);
        engine::ui::Screen::SetSafeAreaOverride(std::nullopt);
    }

    // The shipped camera template, instantiated and initialised for a screen and safe area.
    CoreGameplayCamera& MakeCamera(engine::Vec2 screen = {1080, 2340},
                                   std::optional<engine::render::RectF> safeArea = std::nullopt) {
        // The screen has to be set before Init, which fits the camera once and does not follow
        // later changes.
        engine::render::Display::SetFrameSizeOverride(screen);
        engine::ui::Screen::SetSafeAreaOverride(safeArea);
        auto asset = engine::assets::AssetSystem::Instance().LoadNow(GameplayTemplates::CameraTemplateKey);
        auto cameraTemplate = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(asset);
        // EXPECT rather than ASSERT, since ASSERT can be used only in a function that returns
        // void.
        EXPECT_TRUE(cameraTemplate);
        _root = cameraTemplate->Instantiate(loop.GetScene());
        auto* rig = _root->GetComponentPtr<CoreGameplayCamera>();
        rig->Init(EmptyContext());
        return *rig;
    }

    engine::SceneObject& Root() { return *_root; }
    engine::Vec3 ShakeNode(CoreGameplayCamera& rig) {
        return rig.CameraShake()->GetTransform().LocalPosition();
    }

    engine::testkit::TestLoop loop;
    engine::Handle<engine::SceneObject> _root;
};

}  // namespace

TEST_F(CameraTest, Hello) {
    CoreGameplayCamera& rig = MakeCamera();
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 6.5f);  // 9 : 19.5 shows 13 units of height
    rig.CameraShake()->ShakeCamera(0.2f, 0.3f, 1);
    rig.CameraZoomAndMove()->TriggerZoomAndMove(4.0f, 1.0f, 1.2f);
    // 2 s, enough for the whole zoom: 0.1 s in, 1.2 s held and 0.1 s back.
    loop.RunFrames(120);
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 6.5f);
}

TEST_F(CameraTest, TemplateHoldsTheFixedValues) {
    CoreGameplayCamera& rig = MakeCamera();
    EXPECT_EQ(Root().Name(), "CoreGameplayCamera");
    EXPECT_EQ(Root().Parent(), nullptr);
    EXPECT_FLOAT_EQ(rig.CameraZoomController()->_targetWidth, 9.0f);
    EXPECT_FLOAT_EQ(rig.CameraZoomController()->_targetHeight, 19.5f);
    EXPECT_FLOAT_EQ(rig.CameraZoomController()->_baseOrthoSize, 6.5f);
    EXPECT_FLOAT_EQ(rig.CameraZoomAndMove()->animationDuration, 0.1f);
    EXPECT_EQ(engine::render::Camera::Main(), rig.Camera());
}

// The reference aspect is 9 / 19.5, about 0.4615. A screen of 1080 x 1920 (0.5625) is wider and
// keeps 6.5, while 1080 x 2400 (0.45) needs about 6.667. An inset of 60 on a height of 2400
// multiplies either result by 1.05, so the narrow case becomes about 7.0. A safe area that starts
// at y = 0 has no bottom inset and adds nothing.
TEST_F(CameraTest, FitsTheSafeArea) {
    struct Case {
        const char* name;
        engine::Vec2 screen;
        std::optional<engine::render::RectF> safeArea;
        float expected;
    } cases[] = {
        {"exactly 9:19.5", {1080, 2340}, std::nullopt, 6.5f},
        {"exactly 9:19.5, small", {450, 975}, std::nullopt, 6.5f},
        {"wider", {1080, 1920}, std::nullopt, 6.5f},
        {"narrower", {1080, 2400}, std::nullopt, 6.5f * (9 / 19.5f) / 0.45f},
        {"narrower, bottom inset",
         {1080, 2400},
         engine::render::RectF{0, 60, 1080, 2400},
         6.5f * (9 / 19.5f) / 0.45f * 1.05f},
        {"wider, bottom inset", {1080, 2400}, engine::render::RectF{0, 60, 1080, 2280}, 6.5f * 1.05f},
        {"top inset only", {1080, 2400}, engine::render::RectF{0, 0, 1080, 2340}, 6.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoreGameplayCamera& rig = MakeCamera(c.screen, c.safeArea);
        EXPECT_NEAR(rig.Camera()->GetOrthographicSize(), c.expected, 1e-4);
        // The bonus zoom returns to the fitted size.
        EXPECT_NEAR(rig.CameraZoomAndMove()->OriginalSize(), c.expected, 1e-4);
        // Removes this rig before the next case builds its own and overwrites _root.
        loop.GetScene().Destroy(_root);
        loop.RunFrames(1);
    }
    // Ties the expression used in the table to a plain number.
    EXPECT_NEAR(6.5f * (9 / 19.5f) / 0.45f, 6.667f, 1e-3);
}

TEST_F(CameraTest, ShakeStaysWithinItsMagnitudeAndEndsWhereItStarted) {
    CoreGameplayCamera& rig = MakeCamera();
    rig.CameraShake()->ShakeCamera(0.5f, 0.5f, 1);
    int frames = 0;
    bool moved = false;
    // The cap on frames keeps a shake that does not end from hanging the test.
    while (rig.CameraShake()->IsShaking() && frames < 100) {
        const engine::Vec3 p = ShakeNode(rig);
        EXPECT_LE(std::abs(p.x), 0.5f);
        EXPECT_LE(std::abs(p.y), 0.5f);
        EXPECT_EQ(p.z, 0.f);
        moved = moved || p.x != 0 || p.y != 0;
        loop.RunFrames(1);
        ++frames;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(frames, 30, 2);  // 0.5 s of 1/60 s frames
    // The template leaves the camera at local zero, so that is where the shake found it.
    EXPECT_EQ(ShakeNode(rig), (engine::Vec3{0, 0, 0}));
}

TEST_F(CameraTest, ShakeOfNoDurationEndsAtOnce) {
    CoreGameplayCamera& rig = MakeCamera();
    rig.CameraShake()->ShakeCamera(1.0f, 0.0f, 1);
    // With no time to consume, the routine ends and clears itself before ShakeCamera returns.
    EXPECT_FALSE(rig.CameraShake()->IsShaking());
    EXPECT_EQ(ShakeNode(rig), (engine::Vec3{0, 0, 0}));
}

TEST_F(CameraTest, ShakeHoldsWhileTimeStandsAndRestartsFromTheRestingPlace) {
    CoreGameplayCamera& rig = MakeCamera();
    engine::Time::SetTimeScale(0);
    rig.CameraShake()->ShakeCamera(0.3f, 0.2f, 1);
    // Ten times the shake's duration in real time, but the scaled frame time is 0, so none of it
    // is consumed.
    loop.RunFrames(120);
    EXPECT_TRUE(rig.CameraShake()->IsShaking());
    // A second shake puts the node back first, so the new one rests where the first began.
    rig.CameraShake()->ShakeCamera(0.3f, 0.2f, 1);
    engine::Time::SetTimeScale(1);
    // The shake needs 12 frames for its 0.2 s.
    loop.RunFrames(20);
    EXPECT_FALSE(rig.CameraShake()->IsShaking());
    EXPECT_EQ(ShakeNode(rig), (engine::Vec3{0, 0, 0}));
}

// Destroys the rig while both routines are in progress, then runs more frames, in which a routine
// still alive would resume on destroyed objects.
TEST_F(CameraTest, DestroyingTheCameraStopsItsRoutines) {
    CoreGameplayCamera& rig = MakeCamera();
    rig.CameraShake()->ShakeCamera(0.3f, 5.0f, 1);
    rig.CameraZoomAndMove()->TriggerZoomAndMove(3.0f, 1.0f, 5.0f);
    loop.RunFrames(3);
    loop.GetScene().Destroy(_root);
    loop.RunFrames(3);
    EXPECT_FALSE(_root);
}

TEST_F(CameraTest, ZoomRunsInRealTimeAndReturns) {
    CoreGameplayCamera& rig = MakeCamera();
    CameraZoomAndMove& zoom = *rig.CameraZoomAndMove();
    engine::Time::SetTimeScale(0);  // the bonus freeze
    zoom.TriggerZoomAndMove(3.0f, 1.5f, 1.2f);
    // About 0.05 s, half of the zoom-in, so the size is near 4.75.
    loop.RunFrames(3);
    const float partial = rig.Camera()->GetOrthographicSize();
    EXPECT_LT(partial, 6.5f);
    EXPECT_GT(partial, 3.0f);
    loop.RunFrames(5);  // past 0.1 s
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 3.0f);
    EXPECT_FLOAT_EQ(Root().GetTransform().Position().y, 1.5f);
    loop.RunFrames(60);  // held for 1.2 s
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 3.0f);
    // 88 frames in all, about 1.47 s, which is past the 1.4 s of zoom, hold and return.
    loop.RunFrames(20);
    EXPECT_FALSE(zoom.IsAnimating());
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 6.5f);
    EXPECT_EQ(Root().GetTransform().Position(), (engine::Vec3{0, 0, 0}));
}

TEST_F(CameraTest, SecondZoomStartsFromWhereTheFirstStoodAndStillReturns) {
    CoreGameplayCamera& rig = MakeCamera();
    CameraZoomAndMove& zoom = *rig.CameraZoomAndMove();
    zoom.TriggerZoomAndMove(3.0f, 1.5f, 1.2f);
    loop.RunFrames(3);
    const float partial = rig.Camera()->GetOrthographicSize();
    zoom.TriggerZoomAndMove(4.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), partial);  // starts where the first stood
    loop.RunFrames(8);
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 4.0f);
    // 1.0 from the resting place, not from the height the first zoom had reached.
    EXPECT_FLOAT_EQ(Root().GetTransform().Position().y, 1.0f);
    loop.RunFrames(60);
    EXPECT_FALSE(zoom.IsAnimating());
    EXPECT_FLOAT_EQ(rig.Camera()->GetOrthographicSize(), 6.5f);
    EXPECT_EQ(Root().GetTransform().Position(), (engine::Vec3{0, 0, 0}));
}

// The zoom moves the root and the shake moves the camera below it, so the two offsets add up
// without overwriting each other.
TEST_F(CameraTest, ShakeAndZoomCompose) {
    CoreGameplayCamera& rig = MakeCamera();
    rig.CameraZoomAndMove()->TriggerZoomAndMove(3.0f, 2.0f, 0.2f);
    rig.CameraShake()->ShakeCamera(0.25f, 0.2f, 1);
    // After 0.13 s the zoom-in has reached its 2.0 and is holding, while the 0.2 s shake still
    // runs; the camera may be off by the shake's 0.25 at most.
    loop.RunFrames(8);
    const engine::Vec2 world = rig.Camera()->GetTransform().TransformPoint({0, 0});
    EXPECT_NEAR(world.y, 2.0f, 0.25f + 1e-4);
    loop.RunFrames(60);
    EXPECT_EQ(rig.Camera()->GetTransform().Position(), (engine::Vec3{0, 0, 0}));
}
