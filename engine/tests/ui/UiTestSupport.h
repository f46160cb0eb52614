#pragma once
// A scene with an event system and a root canvas on a 1080 x 2340 frame (scale factor 1, so
// interface units are screen pixels), for the interface tests.
#include <gtest/gtest.h>

#include "engine/log/DebugLog.h"
#include "engine/render/Display.h"
#include "engine/testing/TestLoop.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::testing {

class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        render::Display::SetFrameSizeOverride(Vec2{1080, 2340});
        auto es = scene().CreateObject("EventSystem");
        events = es->AddComponent<EventSystem>();
        canvas = CreateCanvas(scene(), "Canvas");
    }
    void TearDown() override {
        scene().Clear();
        render::Display::SetFrameSizeOverride(std::nullopt);
        Screen::SetSafeAreaOverride(std::nullopt);
        Screen::SetOrientationOverride(std::nullopt);
    }
    Scene& scene() { return loop.GetScene(); }
    SceneObject* root() { return &canvas->Owner(); }

    // A button of `size` centred at `centre` (screen pixels) under `parent`, counting its clicks.
    Handle<Button> AddButton(const char* name, SceneObject* parent, Vec2 centre, Vec2 size, int* clicks) {
        auto button = CreateButton(scene(), name, parent, name, Color::White(), Color::Black());
        button->Owner().GetComponent<RectTransform>()->Place({0, 0}, size, centre);
        if (clicks) button->OnClick().Add([clicks] { ++*clicks; }).Release();
        return button;
    }

    testkit::TestLoop loop;
    Handle<EventSystem> events;
    Handle<Canvas> canvas;
};

}  // namespace engine::ui::testing
