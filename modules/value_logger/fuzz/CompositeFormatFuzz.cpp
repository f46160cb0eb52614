// Arbitrary bytes as a template, with an argument of every kind in each of the eight places: the
// formatter throws nothing but FormatError, and a log call returns normally with a line that ends
// in the formatted text, or in the template as it stands when it does not format.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "value_logger/api/Logger.h"

using namespace qmodules::value_logger;

namespace {
enum class Kind { Alpha = 642543, Beta = 2 };
std::string_view EnumName(Kind k) {
    return k == Kind::Alpha ? "Alpha" : "Beta";
}

const std::chrono::system_clock::time_point kMoment =
    std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{9};

std::string g_lastLine;

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void Require(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool kReady = [] {
        LoggerManager::SetEntryObserver([](LogLevel, const LogEntry& e) { g_lastLine = e.Log; });
        return true;
    }();
    (void)kReady;
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();

    std::string expected;
    bool formats = true;
    try {
        expected = FormatComposite(format, {MakeFormatArg(true), MakeFormatArg(small), MakeFormatArg(big),
                                            MakeFormatArg(-1.5e300), MakeFormatArg(3.25f), MakeFormatArg(nan),
                                            MakeFormatArg(Kind::Alpha), MakeFormatArg(kMoment)});
    } catch (const FormatError&) {
        formats = false;
    }

    static const Logger logger("CompositeFormatFuzz", true);
    g_lastLine.clear();
    logger.LogInfo(format, true, small, big, -1.5e300, 3.25f, nan, Kind::Alpha, kMoment);
    Require(EndsWith(g_lastLine, formats ? std::string_view(expected) : format));

    g_lastLine.clear();
    logger.LogWarning(format);
    Require(EndsWith(g_lastLine, format));
    return 0;
}
