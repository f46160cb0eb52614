/*
 * Turns the command-line words into an Options value, and holds the help text and the names a
 * script can press. ParseOptions walks the words once from left to right; a flag sets a field,
 * other options take the next word as their value, and a repeated option overwrites the earlier
 * one. The first bad word ends the walk with the fields filled so far, so a caller must look at
 * the error before it uses the options.
 */
#include "Options.h"

#include <charconv>

namespace app {
namespace {
// True only when the whole text is one number that fits T. from_chars skips no blanks and takes no
// plus sign, so " 5", "+5" and an empty text fail. "12abc" fails at the end check with 12 already
// in out, so callers drop out after a false.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

// The literals join into one string that lives as long as the program. Nothing ties it to
// ParseOptions or PressableObjectNames, so a new option or name must be entered here by hand too.
const char* UsageText() {
    return "Usage: peghero [options]\n"
           "\n"
           "Launch balls into the pegboard: the buckets they land in power the hero's equipment against\n"
           "waves of enemies.\n"
           "\n"
           "How to play:\n"
           "  Click a button to press it (or tap it, on a touch screen): PLAY on the main menu, then\n"
           "  LAUNCH to spend a coin on a ball; the settings, win, lose and perk popups have buttons too.\n"
           "  Closing the window quits. The window can be resized; the game keeps its 9:19.5 frame.\n"
           "\n"
           "Options:\n"
           "  --headless               run without a window or sound\n"
           "  --fixed-step             use the deterministic clock (1/60 s per frame)\n"
           "  --frames N               quit after N frames\n"
           "  --seed N                 seed every random source\n"
           "  --data-dir DIR           where the game keeps its data: the high score, coins, sessions and\n"
           "                           settings (default $XDG_DATA_HOME/peghero, or ~/.local/share/peghero\n"
           "                           when XDG_DATA_HOME is not an absolute path); it must be yours and\n"
           "                           writable by nobody else\n"
           "  --window-size WxH        the window's largest size, and the size of offscreen screenshots\n"
           "                           (default 450x975; the window opens at the largest 9:19.5 size that\n"
           "                           fits the screen)\n"
           "  --screenshot FILE        write a PNG of frame --screenshot-frame, then quit\n"
           "  --screenshot-frame N     the frame to capture (default 1)\n"
           "  --input FILE             replay the scripted presses of FILE (see below; at most 1 MiB)\n"
           "  --validate-context       compose a throwaway service context and report whether it is valid\n"
           "  --help                   show this text\n"
           "\n"
           "Input scripts (--input FILE): one press per line; blank lines and lines starting with '#'\n"
           "are skipped.\n"
           "  FRAME X Y                press at window pixel (X, Y), counted from the top-left corner\n"
           "  FRAME @NAME              press the centre of the active object NAME\n"
           "FRAME counts from 1 (with --fixed-step a frame is 1/60 s). A press goes where a click would:\n"
           "an overlay in front of a button stops it. Objects a script can press by name:\n"
           "  main menu                PlayButton, PrivacyPolicyButton, TermsOfServiceButton\n"
           "  a run                    LaunchBallButton, SettingsButton\n"
           "  settings popup           MusicButton, ChangeLayoutButton, CloseButton\n"
           "  lose and win popups      RestartButton, NextLevelButton\n"
           "  perk choice              SelectButton1, SelectButton2, SelectButton3\n"
           "Example, a run with one ball:\n"
           "  # Play, then launch\n"
           "  60 @PlayButton\n"
           "  150 @LaunchBallButton\n";
}

// Built on the first call; later calls return a reference to the same list.
const std::vector<std::string>& PressableObjectNames() {
    static const std::vector<std::string> names = {
        "PlayButton",    "PrivacyPolicyButton", "TermsOfServiceButton", "LaunchBallButton", "SettingsButton",
        "MusicButton",   "ChangeLayoutButton",  "CloseButton",          "RestartButton",    "NextLevelButton",
        "SelectButton1", "SelectButton2",       "SelectButton3",
    };
    return names;
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so that the loop's own increment steps past it: with "--seed 7
        // --headless", i goes from 0 to 1 here and the loop goes on at 2. On a missing value it
        // sets the error, and the caller just returns.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--validate-context") {
            o.validateContext = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames" || a == "--screenshot-frame") {
            if (!value(v)) return r;
            long long n = 0;
            // Zero passes, but negative numbers must not: -1 in these fields means that the option
            // was not given.
            if (!ParseNumber(v, n) || n < 0) {
                r.error = a + " needs a whole number of frames, not '" + v + "'";
                return r;
            }
            (a == "--frames" ? o.frames : o.screenshotFrame) = n;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            // Parsed as unsigned, where from_chars takes no minus sign: "-1" is an error and does
            // not wrap to a huge seed. The optional field keeps seed 0 apart from no seed.
            std::uint64_t n = 0;
            if (!ParseNumber(v, n)) {
                r.error = "--seed needs a non-negative whole number, not '" + v + "'";
                return r;
            }
            o.seed = n;
        } else if (a == "--window-size") {
            if (!value(v)) return r;
            int w = 0, h = 0;
            const auto x = v.find('x');
            // The test for a missing 'x' must come first: npos + 1 wraps to 0, so "450" would
            // otherwise be read as both width and height. In "450x975x2" the height text is
            // "975x2", which ParseNumber refuses.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384) {
                r.error = "--window-size needs WIDTHxHEIGHT in pixels, such as 450x975, not '" + v + "'";
                return r;
            }
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--data-dir" || a == "--screenshot" || a == "--input") {
            if (!value(v)) return r;
            // An empty string in these fields means that the option was not given, so an empty
            // value would be silently ignored later.
            if (v.empty()) {
                r.error = a + " needs a non-empty value";
                return r;
            }
            (a == "--data-dir" ? o.dataDir : a == "--screenshot" ? o.screenshotFile : o.inputFile) = v;
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    // Checked after the loop, because the two options may come in either order.
    if (o.screenshotFrame >= 0 && o.screenshotFile.empty()) {
        r.error = "--screenshot-frame needs --screenshot FILE";
    }
    return r;
}

}  // namespace app
