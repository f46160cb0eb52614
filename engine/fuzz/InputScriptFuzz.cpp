// Arbitrary bytes as an --input script. Properties: a script is refused only with
// std::invalid_argument naming a line of the text; an accepted one holds presses in frame order
// (file order within a frame), each at frame 1 or later with either a finite window position or an
// object name, and TakeDue hands every press out exactly once, in that order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/FuzzInput.h"
#include "engine/ui/InputScript.h"

using engine::testkit::FuzzRequire;
using engine::ui::InputScript;
using engine::ui::ScriptedPress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = engine::testkit::FuzzText(data, size);
    InputScript script;
    try {
        script = InputScript::Parse(text);
    } catch (const std::invalid_argument& e) {
        FuzzRequire(std::string_view(e.what()).rfind("input script line ", 0) == 0,
                    "an error names its line");
        return 0;
    }

    const std::vector<ScriptedPress> presses(script.Presses().begin(), script.Presses().end());
    long long lines = 1;
    for (char c : text) lines += c == '\n';
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const ScriptedPress& p = presses[i];
        FuzzRequire(p.frame >= 1, "frames start at 1");
        FuzzRequire(p.line >= 1 && p.line <= lines, "a press names a line of the text");
        FuzzRequire(p.windowPosition.has_value() != !p.objectName.empty(), "a position or a name, not both");
        if (p.windowPosition) {
            FuzzRequire(std::isfinite(p.windowPosition->x) && std::isfinite(p.windowPosition->y),
                        "positions are finite");
        }
        if (i > 0) {
            const ScriptedPress& q = presses[i - 1];
            FuzzRequire(q.frame < p.frame || (q.frame == p.frame && q.line < p.line),
                        "presses in frame order, then file order");
        }
    }

    std::size_t taken = 0;
    long long frame = 0;
    while (!script.Empty()) {
        frame = script.Presses().front().frame;
        for (const ScriptedPress& p : script.TakeDue(frame)) {
            FuzzRequire(taken < presses.size() && p.line == presses[taken].line, "each press once, in order");
            ++taken;
        }
    }
    FuzzRequire(taken == presses.size(), "every press is handed out");
    return 0;
}
