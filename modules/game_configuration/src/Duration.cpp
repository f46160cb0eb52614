/*
 * Converts units of time to seconds and writes a duration as text, both from one table of units.
 */
#include "game_configuration/data/Duration.h"

#include <array>
#include <charconv>

namespace qmodules::game_configuration {
namespace {
struct Unit {
    Duration::Interval interval;
    float seconds;
    const char* singular;
    const char* plural;
};
// ToString needs the largest unit first, because it gives the value to the first unit that fits.
constexpr std::array<Unit, 5> kUnits{{
    {Duration::Interval::WEEK, 604800.f, "week", "weeks"},
    {Duration::Interval::DAY, 86400.f, "day", "days"},
    {Duration::Interval::HOUR, 3600.f, "hour", "hours"},
    {Duration::Interval::MINUTE, 60.f, "minute", "minutes"},
    {Duration::Interval::SECOND, 1.f, "second", "seconds"},
}};

// The shortest text that reads back as the same float ("1.5", "2", "1.6666666").
std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}
}  // namespace

float Duration::Seconds(Interval interval) {
    for (const auto& u : kUnits) {
        if (u.interval == interval) return u.seconds;
    }
    return 0;
}

// The count keeps its fraction, so the first fitting unit takes the whole value: 5400 s skips week
// and day, gives 5400 / 3600 = "1.5 hours" and leaves 0 for the rest. A value below one second, or
// NaN, fits no unit and gives an empty text.
std::string Duration::ToString() const {
    std::string text;
    float s = secondsValue;
    for (const auto& u : kUnits) {
        if (!(s >= u.seconds)) continue;
        if (!text.empty()) text += ' ';
        const float count = s / u.seconds;
        text += FloatText(count);
        text += ' ';
        text += count <= 1.f ? u.singular : u.plural;
        s = s - u.seconds * count;
    }
    return text;
}

}  // namespace qmodules::game_configuration
