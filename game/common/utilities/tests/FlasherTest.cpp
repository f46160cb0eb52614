/*
 * Checks the two flashers, the sine rotator and the logger by running them in a test loop. The
 * sprite tests share FlashWorld and step it frame by frame; a frame of 0.125 s makes the expected
 * colours exact in floating point, so they can be compared with equality. The other tests build
 * their own loop and objects, and log output is read through a scoped capture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/log/DebugLog.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestLoop.h"
#include "engine/tween/TweenManager.h"
#include "utilities/Comment.h"
#include "utilities/MeshColorFlasher.h"
#include "utilities/QuorvLogger.h"
#include "utilities/SinRotator.h"
#include "utilities/SpriteFlasher.h"

using engine::Color;
using engine::Handle;
using engine::render::SpriteRenderer;

namespace {
// Frames of 1/8 s with a tween manager, and an object with two sprite renderers and a flasher.
struct FlashWorld {
    FlashWorld() : loop(0.125f), tweens(loop.Loop()) {
        object = loop.GetScene().CreateObject("enemy");
        body = object->AddComponent<SpriteRenderer>();
        head = object->AddComponent<SpriteRenderer>();
        flasher = object->AddComponent<game::SpriteFlasher>();
        // Two renderers, so that a test can tell whether a flash reaches the whole list and not
        // just its first entry.
        flasher->_spriteRenderers = {body, head};
    }
    // Declared before `tweens`, which is constructed from it; members are built in declaration
    // order and destroyed in reverse.
    engine::testkit::TestLoop loop;
    engine::tween::TweenManager tweens;
    Handle<engine::SceneObject> object;
    Handle<SpriteRenderer> body, head;
    Handle<game::SpriteFlasher> flasher;
};
}  // namespace

TEST(SpriteFlasher, Hello) {
    FlashWorld world;
    world.flasher->Flash(Color{1, 0, 0, 1}, 1.f);  // red, there and back in one second
    // Half of the one second flash is 0.5 s, which is four frames of 0.125 s, so the colour is at
    // its peak here.
    world.loop.RunFrames(4);
    EXPECT_EQ(world.body->GetFlashColor(), (Color{1, 0, 0, 1}));
    world.loop.RunFrames(4);
    EXPECT_EQ(world.body->GetFlashColor(), (Color{0, 0, 0, 1}));
}

TEST(SpriteFlasher, GoesThereAndBackLinearly) {
    FlashWorld world;
    world.flasher->Flash(Color{1, 0.5f, 0, 1}, 1.f);
    std::vector<float> red, green;
    for (int i = 0; i < 8; ++i) {
        world.loop.RunFrames(1);
        red.push_back(world.body->GetFlashColor().r);
        green.push_back(world.head->GetFlashColor().g);
        EXPECT_EQ(world.body->GetFlashColor().a, 1.f);
        EXPECT_EQ(world.body->GetFlashColor(), world.head->GetFlashColor());
    }
    // Red climbs by 1 / 4 a frame for four frames and falls the same way. Green peaks at 0.5, so
    // its step is 0.125.
    EXPECT_EQ(red, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}));
    EXPECT_EQ(green, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.375f, 0.25f, 0.125f, 0}));
    EXPECT_FALSE(world.flasher->RunningTween().IsActive());
}

TEST(SpriteFlasher, ASecondFlashFinishesTheFirstAndStartsOver) {
    FlashWorld world;
    world.flasher->Flash(Color{1, 1, 1, 1}, 1.f);
    world.loop.RunFrames(3);
    EXPECT_EQ(world.body->GetFlashColor().r, 0.75f);
    // Keeps a handle to the first tween, because the next Flash replaces the one the flasher
    // holds.
    auto first = world.flasher->RunningTween();
    world.flasher->Flash(Color{0, 0, 1, 1}, 0.5f);
    EXPECT_TRUE(first.IsComplete());
    EXPECT_EQ(world.body->GetFlashColor(), (Color{0, 0, 0, 1}));  // the first one's last update
    world.loop.RunFrames(1);
    // The second flash lasts 0.5 s, so each half is two frames; one frame in, blue is halfway.
    // Three more frames finish it.
    EXPECT_EQ(world.body->GetFlashColor(), (Color{0, 0, 0.5f, 1}));
    world.loop.RunFrames(3);
    EXPECT_EQ(world.body->GetFlashColor(), (Color{0, 0, 0, 1}));
}

TEST(SpriteFlasher, APauseHoldsTheFlash) {
    FlashWorld world;
    world.flasher->Flash(Color{1, 0, 0, 1}, 1.f);
    world.loop.RunFrames(1);
    engine::Time::SetTimeScale(0);
    // With the time scale at 0 these frames add no tween time, so red stays at the 0.25 of the
    // first frame and goes on to 0.5 afterwards.
    world.loop.RunFrames(5);
    EXPECT_EQ(world.body->GetFlashColor().r, 0.25f);
    engine::Time::SetTimeScale(1);
    world.loop.RunFrames(1);
    EXPECT_EQ(world.body->GetFlashColor().r, 0.5f);
}

TEST(MeshColorFlasher, SetsTheNamedColour) {
    engine::testkit::TestLoop loop;
    struct Case {
        const char* property;
        Color color, flash;
    };
    // Each case lists the colour and flash colour expected after setting red. The untouched one
    // keeps its default, white or clear, and the unknown "_Tint" leaves both alone.
    for (const Case& c :
         {Case{"_Color", {1, 0, 0, 1}, Color::Clear()}, Case{"_AddColor", Color::White(), {1, 0, 0, 1}},
          Case{"_Tint", Color::White(), Color::Clear()}}) {
        SCOPED_TRACE(c.property);
        engine::log::ScopedLogCapture capture;
        auto object = loop.GetScene().CreateObject("mesh");
        // Inactive while the fields are filled in, since OnCreate reads the property name and must
        // not run before it is set.
        object->SetActive(false);
        auto renderer = object->AddComponent<SpriteRenderer>();
        auto flasher = object->AddComponent<game::MeshColorFlasher>();
        flasher->m_renderer = renderer;
        flasher->m_colorPropertyName = c.property;
        object->SetActive(true);  // creation: the property is looked up
        flasher->SetColor(Color{1, 0, 0, 1});
        flasher->Flash(Color::White(), Color::Black(), 1);
        EXPECT_EQ(renderer->GetColor(), c.color);
        EXPECT_EQ(renderer->GetFlashColor(), c.flash);
        // Holds both ways: the unknown name must be warned about, and the known ones must not be.
        EXPECT_EQ(capture.Contains(engine::log::LogType::Warning, "_Tint"),
                  std::string(c.property) == "_Tint");
    }
}

TEST(SinRotator, SwaysWithTheSineOfItsPhase) {
    engine::testkit::TestLoop loop(0.125f);
    auto object = loop.GetScene().CreateObject("leaf");
    auto rotator = object->AddComponent<game::SinRotator>();
    rotator->m_speed = 2;
    rotator->m_rotationAmplitude = {0, 0, 30};
    object->AddComponent<game::Comment>()->text = "sways the leaf";
    loop.RunFrames(3);
    // Three frames of 0.125 s at speed 2 give a phase of 3 * 0.125 * 2 = 0.75.
    EXPECT_FLOAT_EQ(rotator->Phase(), 0.75f);
    EXPECT_NEAR(object->GetTransform().Rotation(), 30 * std::sin(0.75f), 1e-4f);
    // Switching the object off and on again is expected to start the phase over from 0.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(rotator->Phase(), 0.f);
}

TEST(QuorvLogger, WritesToTheDebugLog) {
    engine::testkit::TestLoop loop;
    auto object = loop.GetScene().CreateObject("context");
    engine::log::ScopedLogCapture capture;
    game::QuorvLogger::Log("hello");
    game::QuorvLogger::LogWarning(42, object.Get());
    game::QuorvLogger::LogException(std::runtime_error("broken"));
    game::QuorvLogger::Assert(false, "ignored");
    EXPECT_TRUE(capture.Contains(engine::log::LogType::Log, "hello"));
    EXPECT_TRUE(capture.Contains(engine::log::LogType::Warning, "42 (context)"));
    EXPECT_TRUE(capture.Contains(engine::log::LogType::Error, "broken"));
    // Three entries for four calls: the failed Assert is expected to log nothing.
    EXPECT_EQ(capture.Entries().size(), 3u);
}
