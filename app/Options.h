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
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the arguments are valid
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace app
