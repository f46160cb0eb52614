/*
 * Reads a text script of presses and hands them out frame by frame. Load opens and reads the file
 * and passes its text to Parse, which turns each line into a press at a window position or on a
 * named object and sorts the presses by frame. TakeDue relies on that order and removes presses
 * from the front. A malformed line throws with its line number, so a script is accepted whole or
 * not at all.
 */
#include "engine/ui/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace engine::ui {
namespace {

std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Splits off the first whitespace-separated token.
std::string_view NextToken(std::string_view& s) {
    s = Trim(s);
    auto end = s.find_first_of(" \t");
    std::string_view token = s.substr(0, end);
    // The rest keeps its leading blank for the next call to trim: "12 30 40" gives "12" and leaves
    // " 30 40". Once nothing is left the token is empty, which the number parsers refuse.
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    return token;
}

[[noreturn]] void Fail(int line, const std::string& reason) {
    throw std::invalid_argument("input script line " + std::to_string(line) + ": " + reason);
}

float ParseCoordinate(std::string_view token, int line) {
    float value = 0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The end pointer check refuses trailing characters, as in "12px", and isfinite refuses "inf"
    // and "nan", which from_chars accepts.
    if (token.empty() || ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(value)) {
        Fail(line, "'" + std::string(token) + "' is not a coordinate");
    }
    return value;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text) {
    InputScript script;
    int lineNo = 0;
    std::size_t pos = 0;
    // The position may equal the size: text ending in a newline gives one last empty line, which
    // is skipped. After the last line the position becomes size + 1, which ends the loop.
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;

        ScriptedPress press;
        press.line = lineNo;
        std::string_view frame = NextToken(line);
        auto [ptr, ec] = std::from_chars(frame.data(), frame.data() + frame.size(), press.frame);
        // A frame number too large for its type is refused here as well, since from_chars reports
        // it in ec.
        if (ec != std::errc() || ptr != frame.data() + frame.size() || press.frame < 1) {
            Fail(lineNo, "'" + std::string(frame) + "' is not a frame number (1 or more)");
        }
        line = Trim(line);
        if (!line.empty() && line.front() == '@') {
            // The name is the whole rest of the line, so it may hold spaces: "5 @Start Game" names
            // "Start Game".
            press.objectName = std::string(Trim(line.substr(1)));
            if (press.objectName.empty()) Fail(lineNo, "'@' needs an object name");
        } else if (!line.empty()) {
            float x = ParseCoordinate(NextToken(line), lineNo);
            float y = ParseCoordinate(NextToken(line), lineNo);
            if (!Trim(line).empty())
                Fail(lineNo, "unexpected '" + std::string(Trim(line)) + "' after the coordinates");
            press.windowPosition = Vec2{x, y};
        } else {
            Fail(lineNo, "expected '<x> <y>' or '@<name>' after the frame number");
        }
        script._presses.push_back(std::move(press));
    }
    // Stable, so presses of the same frame keep their order in the file.
    std::stable_sort(script._presses.begin(), script._presses.end(),
                     [](const ScriptedPress& a, const ScriptedPress& b) { return a.frame < b.frame; });
    return script;
}

InputScript InputScript::Load(const std::string& path) {
    const std::string what = "the input script '" + path + "' ";
    auto unreadable = [&] {
        return std::runtime_error("cannot read " + what + "(" + std::strerror(errno) + ")");
    };
    // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw unreadable();
    // Closes the descriptor on every way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the one that is read.
    if (::fstat(fd, &st) != 0) throw unreadable();
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(what + "is not a regular file");
    // Up to one byte past the limit: enough to refuse a larger file, whatever its size says.
    std::string text(kMaxFileBytes + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        // A read interrupted by a signal is tried again; a short read just goes round the loop
        // until the end of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw unreadable();
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (size > kMaxFileBytes) {
        throw std::runtime_error(what + "is larger than 1 MiB (" + std::to_string(kMaxFileBytes) + " bytes)");
    }
    text.resize(size);
    return Parse(text);
}

std::vector<ScriptedPress> InputScript::TakeDue(long long frame) {
    std::vector<ScriptedPress> due;
    // Presses of earlier frames count as due too, so one whose frame was passed over comes late
    // instead of getting lost.
    while (!_presses.empty() && _presses.front().frame <= frame) {
        due.push_back(std::move(_presses.front()));
        _presses.pop_front();
    }
    return due;
}

}  // namespace engine::ui
