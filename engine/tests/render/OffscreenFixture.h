#pragma once
// The offscreen display fixture shared by the render tests: a 200 x 400 offscreen frame read back
// as pixels, and pixel checks that tolerate 8-bit rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestLoop.h"

namespace engine::render {

// Channel distance that tolerates 8-bit rounding and the soft edges of shapes.
inline bool Near(Color a, Color b, float tolerance = 0.03f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
}

inline ::testing::AssertionResult PixelIs(const FrameImage& image, int x, int y, Color expected) {
    Color got = image.At(x, y);
    if (Near(got, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
           << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

constexpr Color kBackground{0, 0, 0.25f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// A 200 x 400 offscreen display (the 1:2 aspect keeps the arithmetic round) with a camera that
// sees 10 x 20 world units: 20 pixels a unit, world origin at the frame's centre (100, 200).
class OffscreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RenderOptions options;
        options.mode = DisplayMode::Offscreen;
        options.width = 200;
        options.height = 400;
        options.aspect = 0.5f;
        display = std::make_unique<RenderSystem>(options);
        loop.Loop().AddSystem(display.get());
        auto cam = loop.GetScene().CreateObject("Camera");
        camera = cam->AddComponent<Camera>();
        camera->SetOrthographicSize(10);
        camera->SetBackgroundColor(kBackground);
    }
    void TearDown() override {
        loop.Loop().RemoveSystem(display.get());
        loop.GetScene().Clear();
        display.reset();
    }

    Handle<SpriteRenderer> AddShape(const char* name, ShapeKind shape, Vec2 position, Vec2 size, Color color,
                                    int order = 0) {
        auto o = loop.GetScene().CreateObject(name);
        o->GetTransform().SetLocalPosition(position);
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetShape(shape);
        r->SetSize(size);
        r->SetColor(color);
        r->SetSortingOrder(order);
        return r;
    }

    FrameImage CaptureOrFail() {
        auto image = display->Capture();
        EXPECT_TRUE(image.has_value());
        return image.value_or(FrameImage{});
    }

    testkit::TestLoop loop;
    std::unique_ptr<RenderSystem> display;
    Handle<Camera> camera;
};

}  // namespace engine::render
