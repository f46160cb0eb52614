/*
 * Turns a template such as "{0,5:N2}" and a list of typed arguments into text. AppendComposite
 * scans the template, reads the index, alignment and specifier of each item, and passes the chosen
 * argument to FormatOne. That dispatches on the argument's kind: times go to FormatDateTime,
 * numbers to the fixed, custom or default number helpers. Syntax errors, bad indexes and unknown
 * specifiers leave as FormatError. The text is gathered in a local string and appended at the very
 * end, so a failed call leaves the caller's string as it was. Nothing is shared between calls.
 */
#include "value_logger/implementation/CompositeFormat.h"

#include <cmath>
#include <ctime>

namespace qmodules::value_logger {
namespace {

// The limits of the composite format: an index or a width from a million up is refused, and so is
// a precision above 99, rather than formatting megabytes into one log line.
constexpr std::size_t kIndexLimit = 1000000;
// Staying below a million also lets a width be cast to int and negated without overflow.
constexpr std::size_t kWidthLimit = 1000000;
constexpr std::size_t kPrecisionLimit = 99;

// Being noreturn, it can end a branch in a function that returns a value, with no dummy return
// after it.
[[noreturn]] void Malformed() {
    throw FormatError("Input string was not in a correct format.");
}

// Only the space character counts, not tabs. `at` may end up equal to text.size(), so callers
// check the bound before they read text[at].
void SkipSpaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
}

// Digits from `at` (at least one) as a number below `limit`; FormatError otherwise.
std::size_t ReadNumber(std::string_view text, std::size_t& at, std::size_t limit) {
    const std::size_t first = at;
    std::size_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<std::size_t>(text[at] - '0');
        // Testing after each digit keeps the value small, so the multiplication cannot overflow
        // however long the input is. With a limit of 1000000, "99999999999999999999" is refused at
        // its seventh digit.
        if (value >= limit) Malformed();
        ++at;
    }
    // No digit was consumed: the text is empty here or starts with something else, such as a
    // letter, a sign or a space.
    if (at == first) Malformed();
    return value;
}

// A standard format's precision digits; -1 when there are none.
int ParsePrecision(std::string_view digits) {
    // The -1 lets each specifier pick its own default, such as 2 places for F and 6 for E.
    if (digits.empty()) return -1;
    std::size_t at = 0;
    // ReadNumber's limit is exclusive, so one is added to let 99 itself through.
    const std::size_t value = ReadNumber(digits, at, kPrecisionLimit + 1);
    if (at != digits.size()) Malformed();
    return static_cast<int>(value);
}

// Expects bare digits, without a sign or a decimal point. A comma follows a digit when the count
// still to come is a multiple of three: in "1234567" that is after the 1 (six left) and after the
// 4 (three left), giving "1,234,567".
std::string GroupThousands(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(digits[static_cast<std::size_t>(i)]);
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    return out;
}

// Fixed-point text of |v| with `decimals` places, optionally grouped, sign in front.
std::string Fixed(double v, int decimals, bool grouped) {
    // The absolute value is formatted so that grouping sees digits only; the sign goes on last.
    std::string s = fmt::format("{:.{}f}", std::fabs(v), decimals);
    // The sign is judged on the rounded text, so -0.04 with one place becomes "0.0" and not
    // "-0.0".
    bool negative = std::signbit(v) && std::stod(s) != 0.0;
    if (grouped) {
        // With zero decimals there is no point: substr(0, npos) then takes the whole text and no
        // fraction is added back.
        auto dot = s.find('.');
        std::string integer = s.substr(0, dot);
        s = GroupThousands(integer) + (dot == std::string::npos ? "" : s.substr(dot));
    }
    return negative ? "-" + s : s;
}

std::string CustomNumber(double v, std::string_view pattern) {
    // A small subset: optional ',' grouping, minimum integer digits from '0's before '.',
    // decimals from the '0' (fixed) and '#' (optional) places after it.
    auto dot = pattern.find('.');
    // Only '0' and ',' matter before the point, and only '0' and '#' after it. Other characters in
    // the pattern are passed over and do not reach the output.
    std::string_view intPart = pattern.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    int minInt = 0;
    bool grouped = false;
    for (char c : intPart) {
        if (c == '0') ++minInt;
        if (c == ',') grouped = true;
    }
    int fixedDecimals = 0, optionalDecimals = 0;
    for (char c : fracPart) {
        if (c == '0') ++fixedDecimals;
        if (c == '#') ++optionalDecimals;
    }
    // Rounds to the largest number of places allowed; the optional ones are trimmed next. For
    // "0.##", 2.5 gives "2.50" and then "2.5".
    std::string s = fmt::format("{:.{}f}", std::fabs(v), fixedDecimals + optionalDecimals);
    if (optionalDecimals > 0) {
        // Length up to which the text must stay: the point plus the fixed places. With "0.0##",
        // 2.5 starts as "2.500" and trimming stops at length 3, "2.5". The point is sure to be
        // found, as at least one decimal was asked for.
        std::size_t keep = s.find('.') + 1 + static_cast<std::size_t>(fixedDecimals);
        while (s.size() > keep && s.back() == '0') s.pop_back();
        // All the decimals were optional and zero: 2.0 with "0.##" has shrunk to "2." and ends as
        // "2".
        if (s.back() == '.') s.pop_back();
    }
    auto sdot = s.find('.');
    std::string integer = s.substr(0, sdot);
    std::string frac = sdot == std::string::npos ? "" : s.substr(sdot);
    // Without a '0' before the point the lone zero is dropped, so 0.5 with "#.##" gives ".5".
    if (integer == "0" && minInt == 0) integer.clear();
    while (static_cast<int>(integer.size()) < minInt) integer.insert(integer.begin(), '0');
    // Grouping comes after the zero padding so that padded digits are grouped too: 42 with "0,000"
    // becomes "0042" and then "0,042".
    if (grouped) integer = GroupThousands(integer);
    std::string out = integer + frac;
    // Zero with a pattern such as "#" has lost every digit by now; the result is still never
    // empty.
    if (out.empty()) out = "0";
    bool negative = v < 0 && std::stod(s) != 0.0;
    return negative ? "-" + out : out;
}

std::string FormatFloatDefault(const FormatArg& a) {
    // Both special values are handled first because fmt would print them as "nan" and "inf".
    if (std::isnan(a.d)) return "NaN";
    if (std::isinf(a.d)) return a.d > 0 ? "Infinity" : "-Infinity";
    // A float is held widened in `d`. Narrowing it again gives the shortest text for a float, so
    // 0.1f prints as "0.1" and not with the extra digits of the widened value.
    std::string s = a.kind == FormatArg::Kind::Float ? fmt::format("{}", static_cast<float>(a.d))
                                                     : fmt::format("{}", a.d);
    // Exponents print as E+XX like the original runtime.
    auto e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        char sign = '+';
        // The sign is split off so that padding zeros land between it and the digits: "1e+20"
        // becomes mantissa "1", sign '+' and digits "20", then "1E+20".
        if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) {
            sign = exp[0];
            exp = exp.substr(1);
        }
        while (exp.size() < 2) exp.insert(exp.begin(), '0');
        s = mant + "E" + sign + exp;
    }
    return s;
}

// A double cannot hold every integer beyond 2^53, so FormatOne reads the integer fields directly
// for D, X, G, R and the empty specifier, and uses this value for the rest.
double AsDouble(const FormatArg& a) {
    switch (a.kind) {
        case FormatArg::Kind::Signed:
            return static_cast<double>(a.i);
        case FormatArg::Kind::Unsigned:
            return static_cast<double>(a.u);
        default:
            return a.d;
    }
}

// Bool and Text ignore the specifier, and an empty one means the default form. Throws FormatError
// for a letter it does not know, or for D or X on a value that is not an integer.
std::string FormatOne(const FormatArg& a, std::string_view formatSpec) {
    switch (a.kind) {
        case FormatArg::Kind::Bool:
            return a.b ? "True" : "False";
        case FormatArg::Kind::Text:
            return a.text;
        case FormatArg::Kind::Time:
            return FormatDateTime(a.time, formatSpec.empty() ? "yyyy-MM-dd HH:mm:ss" : formatSpec);
        default:
            break;
    }
    bool integral = a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned;
    if (formatSpec.empty()) {
        if (a.kind == FormatArg::Kind::Signed) return std::to_string(a.i);
        if (a.kind == FormatArg::Kind::Unsigned) return std::to_string(a.u);
        return FormatFloatDefault(a);
    }
    char kind = formatSpec[0];
    std::string_view precisionText = formatSpec.substr(1);
    // One letter followed by digits alone, such as "F2" or "X", is a standard format. Anything
    // else, such as "0.##", is taken as a custom pattern.
    bool standard = std::isalpha(static_cast<unsigned char>(kind)) &&
                    precisionText.find_first_not_of("0123456789") == std::string_view::npos;
    const double v = AsDouble(a);
    // Must come before both number paths, which expect digits: NaN with "E3" prints "NaN" whatever
    // the precision.
    if (!std::isfinite(v)) return FormatFloatDefault(a);
    if (!standard) return CustomNumber(v, formatSpec);
    const int precision = ParsePrecision(precisionText);
    switch (kind) {
        case 'F':
        case 'f':
            return Fixed(v, precision < 0 ? 2 : precision, false);
        case 'N':
        case 'n':
            return Fixed(v, precision < 0 ? 2 : precision, true);
        case 'P':
        case 'p':
            // Scaling comes before rounding: 0.25 with "P0" becomes 25 and then "25 %".
            return Fixed(v * 100, precision < 0 ? 2 : precision, true) + " %";
        case 'D':
        case 'd': {
            if (!integral) throw FormatError("Format specifier was invalid.");
            bool negative = a.kind == FormatArg::Kind::Signed && a.i < 0;
            std::string digits = a.kind == FormatArg::Kind::Signed
                                     ? std::to_string(negative ? -static_cast<std::uint64_t>(a.i) : a.i)
                                     : std::to_string(a.u);
            while (static_cast<int>(digits.size()) < precision) digits.insert(digits.begin(), '0');
            return negative ? "-" + digits : digits;
        }
        case 'X':
        case 'x': {
            if (!integral) throw FormatError("Format specifier was invalid.");
            // A negative value shows its 64-bit two's complement pattern, so -1 with "X" prints
            // sixteen F's.
            std::uint64_t bits = a.kind == FormatArg::Kind::Signed ? static_cast<std::uint64_t>(a.i) : a.u;
            std::string hex = kind == 'X' ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
            while (static_cast<int>(hex.size()) < precision) hex.insert(hex.begin(), '0');
            return hex;
        }
        case 'E':
        case 'e': {
            std::string s = fmt::format("{:.{}e}", v, precision < 0 ? 6 : precision);
            auto e = s.find('e');
            // In fmt's "1.50e+03" the sign sits right after the 'e', so the exponent's digits
            // start two further on. They are padded to three: 1500 with "E2" gives "1.50E+003".
            std::string exp = s.substr(e + 2);
            while (exp.size() < 3) exp.insert(exp.begin(), '0');
            return s.substr(0, e) + (kind == 'E' ? "E" : "e") + s[e + 1] + exp;
        }
        case 'G':
        case 'g':
        case 'R':
        case 'r':
            // Precision digits after G or R are checked for range but do not change the text.
            if (integral)
                return a.kind == FormatArg::Kind::Signed ? std::to_string(a.i) : std::to_string(a.u);
            return FormatFloatDefault(a);
        default:
            throw FormatError("Format specifier was invalid.");
    }
}

}  // namespace

// Formats in UTC. A run of one repeated letter is one field and its length picks the width:
// "yyyy-MM" is a run of four, a single '-' and a run of two.
std::string FormatDateTime(std::chrono::system_clock::time_point time, std::string_view format) {
    using namespace std::chrono;
    auto secs = time_point_cast<seconds>(time);
    // The cast truncates towards zero, which is upwards before 1970. Stepping back keeps the
    // milliseconds between 0 and 999: -0.25 s becomes second -1 with 750 ms.
    if (secs > time) secs -= seconds(1);
    auto millis = duration_cast<milliseconds>(time - secs).count();
    std::time_t t = system_clock::to_time_t(secs);
    std::tm tm{};
    // Fills the local tm, where gmtime would use a buffer shared by all threads.
    gmtime_r(&t, &tm);
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        auto two = [](int v) { return fmt::format("{:02}", v); };
        switch (c) {
            case 'y':
                out += run >= 4 ? fmt::format("{:04}", tm.tm_year + 1900) : two((tm.tm_year + 1900) % 100);
                break;
            case 'M':
                out += run >= 2 ? two(tm.tm_mon + 1) : std::to_string(tm.tm_mon + 1);
                break;
            case 'd':
                out += run >= 2 ? two(tm.tm_mday) : std::to_string(tm.tm_mday);
                break;
            case 'H':
                out += run >= 2 ? two(tm.tm_hour) : std::to_string(tm.tm_hour);
                break;
            case 'm':
                out += run >= 2 ? two(tm.tm_min) : std::to_string(tm.tm_min);
                break;
            case 's':
                out += run >= 2 ? two(tm.tm_sec) : std::to_string(tm.tm_sec);
                break;
            case 'f': {
                // Padded to three digits before the cut, so 50 ms with "ff" gives "05". Runs
                // longer than three add no further digits.
                std::string ms = fmt::format("{:03}", millis);
                out += ms.substr(0, std::min<std::size_t>(run, 3));
                break;
            }
            default:
                // Separators, and letters with no case above, are copied as they stand.
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

// Appends the whole formatted text or, when FormatError is thrown, nothing. Arguments may be
// repeated, reordered or left unused by the template.
void AppendComposite(std::string& out, std::string_view format, const std::vector<FormatArg>& args) {
    std::string result;
    result.reserve(format.size() + 16 * args.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Items consume their own closing brace, so one met here is plain text and must be
        // doubled.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                result.push_back('}');
                ++i;
                continue;
            }
            Malformed();
        }
        if (c != '{') {
            result.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            result.push_back('{');
            ++i;
            continue;
        }
        // An item ends at the first '}', so a specifier cannot contain one. "{{{0}}}" with "v"
        // reads as an escaped brace, the item and another escaped brace: "{v}".
        auto close = format.find('}', i);
        if (close == std::string_view::npos) Malformed();
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view formatSpec;
        // Splits at the first colon only, which keeps later ones in the specifier: "{0:HH:mm}"
        // gives "HH:mm".
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            formatSpec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        // index [spaces] [, [spaces] [-] width [spaces]]
        std::size_t at = 0;
        // The index must follow the brace at once; spaces are accepted after it, not before.
        const std::size_t index = ReadNumber(item, at, kIndexLimit);
        SkipSpaces(item, at);
        int alignment = 0;
        if (at < item.size() && item[at] == ',') {
            ++at;
            SkipSpaces(item, at);
            const bool left = at < item.size() && item[at] == '-';
            if (left) ++at;
            const int width = static_cast<int>(ReadNumber(item, at, kWidthLimit));
            alignment = left ? -width : width;
            SkipSpaces(item, at);
        }
        // Something is left after the index or width, as in "{0 0}" or "{0,5x}".
        if (at != item.size()) Malformed();
        if (index >= args.size()) {
            throw FormatError(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        }
        std::string text = FormatOne(args[index], formatSpec);
        // A positive width pads on the left, a negative one on the right: 42 in "{0,5}" gets three
        // spaces in front. Text longer than the width makes `pad` negative and is kept whole.
        int pad = std::abs(alignment) - static_cast<int>(text.size());
        if (pad > 0 && alignment > 0) result.append(static_cast<std::size_t>(pad), ' ');
        result += text;
        if (pad > 0 && alignment < 0) result.append(static_cast<std::size_t>(pad), ' ');
        // Moves to the closing brace; the loop's own increment steps past it.
        i = close;
    }
    out += result;
}

std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    AppendComposite(out, format, args);
    return out;
}

}  // namespace qmodules::value_logger
