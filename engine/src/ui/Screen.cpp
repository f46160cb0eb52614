/*
 * Answers questions about the frame's size, safe area and orientation from the display's frame
 * size. Two file-level optionals, filled by the setters, take precedence over the derived values
 * until they are set back to nullopt.
 */
#include "engine/ui/Screen.h"

#include <cmath>

#include "engine/core/MainThread.h"
#include "engine/render/Display.h"

namespace engine::ui {
namespace {
std::optional<render::RectF> g_safeArea;
std::optional<ScreenOrientation> g_orientation;
}  // namespace

int Screen::Width() {
    ENGINE_ASSERT_MAIN_THREAD();
    return static_cast<int>(std::lround(render::Display::FrameSize().x));
}

int Screen::Height() {
    ENGINE_ASSERT_MAIN_THREAD();
    return static_cast<int>(std::lround(render::Display::FrameSize().y));
}

render::RectF Screen::SafeArea() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (g_safeArea) return *g_safeArea;
    return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
}

ScreenOrientation Screen::Orientation() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (g_orientation) return *g_orientation;
    // A square frame counts as portrait. A wider one is reported as LandscapeLeft, since the size
    // alone cannot tell which way the device was turned.
    return Height() >= Width() ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::SetSafeAreaOverride(std::optional<render::RectF> area) {
    g_safeArea = area;
}

void Screen::SetOrientationOverride(std::optional<ScreenOrientation> orientation) {
    g_orientation = orientation;
}

}  // namespace engine::ui
