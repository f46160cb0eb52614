#pragma once
// InputScript: scripted pointer presses for tests and for checking the game by hand. One press per
// line; lines starting with '#' and blank lines are skipped:
//   <frame> <x> <y>        a press at window coordinates (pixels from the window's top-left)
//   <frame> @<name>        a press at the centre of the active scene object <name> (the rest of
//                          the line): an interface element, or a world object seen by the main camera
// <frame> is Time::FrameCount() of the frame whose input phase makes the press (the first frame is 1).
// Presses go through the normal routing, so an overlay that blocks input stops them.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

struct ScriptedPress {
    long long frame = 0;
    std::optional<Vec2> windowPosition;  // "<x> <y>"
    std::string objectName;              // "@<name>"
    int line = 0;
};

class InputScript {
  public:
    InputScript() = default;
    // Throws std::invalid_argument("input script line <n>: <reason>") for a malformed line.
    static InputScript Parse(std::string_view text);
    // The largest script file Load reads.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    // Reads and parses a file; throws std::runtime_error, naming the file, when it cannot be read,
    // is not a regular file or is larger than kMaxFileBytes.
    static InputScript Load(const std::string& path);

    // The presses not taken yet.
    const std::deque<ScriptedPress>& Presses() const { return _presses; }
    // Removes and returns the presses of `frame` (and any earlier ones not taken yet), in order;
    // the presses left stay where they are.
    std::vector<ScriptedPress> TakeDue(long long frame);
    bool Empty() const { return _presses.empty(); }

  private:
    std::deque<ScriptedPress> _presses;  // by frame, then file order
};

}  // namespace engine::ui
