#pragma once
// Command-line options of the executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool fixedStep = false;
    long long frames = -1;  // -1: until the window closes
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    bool validateContext = false;
    bool help = false;
    std::string screenshotFile;
    long long screenshotFrame = -1;
    std::string inputFile;
    // --window-size WxH: the window's largest size and the size of offscreen screenshots; 0 x 0
    // keeps the default (450 x 975).
    int windowWidth = 0;
    int windowHeight = 0;
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the arguments are valid
};

ParseResult ParseOptions(const std::vector<std::string>& args);
// What --help prints: the options, how to play, where the data is kept, and how to write an input
// script with the names of the objects a script can press.
const char* UsageText();
// The objects an input script can press by name, as the game's templates name them.
const std::vector<std::string>& PressableObjectNames();

}  // namespace app
