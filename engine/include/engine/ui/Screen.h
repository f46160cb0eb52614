#pragma once
// Screen: the game frame as the interface sees it: its size in pixels, the safe area (the part
// fully visible on a device with cut-outs; the whole frame on a desktop) and the orientation.
// Pixels have their origin at the frame's lower-left corner. Tests may override the safe area and
// the orientation (the size through render::Display::SetFrameSizeOverride). Main thread only.
#include <optional>

#include "engine/render/Painter.h"

namespace engine::ui {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

class Screen {
  public:
    static int Width();
    static int Height();
    // The safe area in pixels: x, y its minimum corner, then its width and height.
    static render::RectF SafeArea();
    // Portrait when the frame is at least as tall as it is wide, landscape otherwise.
    static ScreenOrientation Orientation();

    static void SetSafeAreaOverride(std::optional<render::RectF> area);
    static void SetOrientationOverride(std::optional<ScreenOrientation> orientation);
};

}  // namespace engine::ui
