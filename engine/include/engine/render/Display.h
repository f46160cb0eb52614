#pragma once
// Display: the size of the game frame in pixels, as cameras and the interface see it. It is the
// running RenderSystem's frame, or 1080 x 2340 when there is none; tests may override it.
#include <optional>

#include "engine/core/Math.h"

namespace engine::render {

class Display {
  public:
    static constexpr Vec2 kDefaultFrameSize{1080, 2340};
    static Vec2 FrameSize();
    // Replaces the frame size until cleared with std::nullopt (tests).
    static void SetFrameSizeOverride(std::optional<Vec2> size);
};

}  // namespace engine::render
