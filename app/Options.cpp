#include "Options.h"

#include <charconv>

namespace app {
namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

const char* UsageText() {
    return "Usage: peghero [options]\n"
           "  --headless               run without a window or sound\n"
           "  --fixed-step             use the deterministic clock (1/60 s per frame)\n"
           "  --frames N               quit after N frames\n"
           "  --seed N                 seed every random source\n"
           "  --data-dir DIR           persistent data folder (default $XDG_DATA_HOME/peghero)\n"
           "  --screenshot FILE        write a PNG of frame --screenshot-frame, then quit\n"
           "  --screenshot-frame N     the frame to capture (default 1)\n"
           "  --input FILE             replay scripted presses: lines 'FRAME X Y' or 'FRAME @ObjectName'\n"
           "  --validate-context       compose a throwaway service context and report whether it is valid\n"
           "  --help                   show this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            if (!ParseNumber(v, n) || n < 0) {
                r.error = a + " needs a whole number of frames, not '" + v + "'";
                return r;
            }
            (a == "--frames" ? o.frames : o.screenshotFrame) = n;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            std::uint64_t n = 0;
            if (!ParseNumber(v, n)) {
                r.error = "--seed needs a non-negative whole number, not '" + v + "'";
                return r;
            }
            o.seed = n;
        } else if (a == "--data-dir" || a == "--screenshot" || a == "--input") {
            if (!value(v)) return r;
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
    if (o.screenshotFrame >= 0 && o.screenshotFile.empty()) {
        r.error = "--screenshot-frame needs --screenshot FILE";
    }
    return r;
}

}  // namespace app
