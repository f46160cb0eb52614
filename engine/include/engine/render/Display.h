#pragma once
// Display: the size of the game frame in pixels, as cameras and the interface see it. It is the
// running RenderSystem's frame, or 1080 x 2340 when there is none; tests may override it.
// FrameSizeChanges() counts the moments the size may have changed (an override set or cleared, a
// display opened or closed, a window found resized as its events are read), so that a cache of
// something computed from the size can tell that it must look again. Main thread only.
#include <cstdint>
#include <optional>

#include "engine/core/Math.h"

namespace engine::render {

class Display {
  public:
    static constexpr Vec2 kDefaultFrameSize{1080, 2340};
    static Vec2 FrameSize();
    // Replaces the frame size until cleared with std::nullopt (tests).
    static void SetFrameSizeOverride(std::optional<Vec2> size);
    static std::uint64_t FrameSizeChanges();
    // Counts a change (the render system, when its frame may have changed).
    static void NoteFrameSizeChange();
};

}  // namespace engine::render
