/*
 * Follows a log message to where it is read: a capturing sink gets the raw text, while the default
 * sink renders colour markup and escapes control characters on its way to stderr. For the latter,
 * a scoped redirect puts a file or a pseudo-terminal behind stderr, and the test reads the bytes
 * back once the redirect has ended. The renderer is also called directly, with and without colour.
 * Since stderr and the current sink belong to the whole process, each redirect covers just the one
 * log call and restores both.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/log/DebugLog.h"
#include "engine/testing/TempFolder.h"

using namespace engine::log;

namespace {
// Points stderr at `fd` while alive; the default sink writes there.
class StderrTo {
  public:
    // The caller keeps ownership of `fd` and closes it after this object is gone.
    explicit StderrTo(int fd) {
        // Text still buffered belongs to the old target and must leave before the descriptor is
        // switched.
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        ::dup2(fd, STDERR_FILENO);
        // A null sink selects the default one; the sink in use until now is returned and kept for
        // the destructor.
        _previousSink = DebugLog::SetSink(nullptr);
    }
    ~StderrTo() {
        // Flushed while descriptor 2 still points at the test's target, or late text would end up
        // in the restored stderr.
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
        DebugLog::SetSink(std::move(_previousSink));
    }

  private:
    int _saved;
    DebugLog::Sink _previousSink;
};

// Collects output until 200 ms pass with nothing new, or until a read fails or reports the end.
// The time-out matters for a pseudo-terminal, which gives no end of file while its other side is
// open.
std::string ReadAvailable(int fd) {
    std::string out;
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// The colour's hex pairs D9, E0 and 42 are 217, 224 and 66 in the escapes expected below.
constexpr const char* kPrefixed = "<color=#D9E042>[Game Configuration] </color>Loading Variant: A";
}  // namespace

TEST(DebugLog, Hello) {
    ScopedLogCapture capture;
    DebugLog::Warning(kPrefixed);
    // A capturing sink gets the message as written; only the terminal sink renders the markup.
    EXPECT_TRUE(capture.Contains(LogType::Warning, kPrefixed));
}

TEST(DebugLog, ColourMarkupRendersAsEscapesOrPlainText) {
    struct Case {
        const char* message;
        const char* coloured;
        const char* plain;
    };
    // Closing a nested colour returns to the enclosing one: after blue the text goes back to
    // 0;255;0, and only the outermost close resets with 39. An alpha pair is ignored, so #ff000080
    // gives 255;0;0, and a tag left open is closed at the end of the text.
    const Case cases[] = {
        {kPrefixed, "\x1b[38;2;217;224;66m[Game Configuration] \x1b[39mLoading Variant: A",
         "[Game Configuration] Loading Variant: A"},
        {"<color=#ff000080>red</color> and <color=#00FF00>green <color=#0000ff>blue</color> again</color>",
         "\x1b[38;2;255;0;0mred\x1b[39m and \x1b[38;2;0;255;0mgreen \x1b[38;2;0;0;255mblue\x1b[38;2;0;255;0m "
         "again\x1b[39m",
         "red and green blue again"},
        {"<color=#123456>never closed", "\x1b[38;2;18;52;86mnever closed\x1b[39m", "never closed"},
        // Not colour markup: kept as it stands.
        {"a < b </color> <b>bold</b> <color=#12345>x <color=red>y",
         "a < b </color> <b>bold</b> <color=#12345>x <color=red>y",
         "a < b </color> <b>bold</b> <color=#12345>x <color=red>y"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(RenderRichText(c.message, true), c.coloured);
        EXPECT_EQ(RenderRichText(c.message, false), c.plain);
    }
}

TEST(DebugLog, TheStderrSinkWritesPlainTextWhenNotATerminal) {
    engine::testkit::TempFolder folder;
    const std::string path = folder.Path() + "/stderr.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        // The inner scope gives stderr back before the file is read and before a failing assertion
        // has to print.
        StderrTo redirect(fd);
        DebugLog::Warning(kPrefixed);
    }
    ::close(fd);
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    EXPECT_STREQ(line, "warning: [Game Configuration] Loading Variant: A\n");
}

TEST(DebugLog, TheStderrSinkEscapesControlCharactersSoThatMessagesCannotDriveTheTerminal) {
    struct Case {
        // A std::string, since one of the messages contains a nul; that case passes its length of
        // 16, as the text would otherwise end at the nul.
        std::string message;
        const char* shown;
    };
    const Case cases[] = {
        // A stored key that would retitle and clear the terminal.
        {"key '\x1b]0;pwned\x07\x1b[2J' dropped", "key '\\x1b]0;pwned\\x07\\x1b[2J' dropped"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {std::string("nul\0, \x01, \x1f and \x7f", 16), "nul\\x00, \\x01, \\x1f and \\x7f"},
        {"a\ttab, a space, \xc3\xa9 and ~ stay", "a\ttab, a space, \xc3\xa9 and ~ stay"},
        {"<color=#ff0000>\x1b[5m</color>", "\\x1b[5m"},
    };
    engine::testkit::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string path = folder.Path() + "/stderr.txt";
        // Every case reuses the same path, so truncation is what keeps an earlier, longer output
        // out of the comparison.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        {
            StderrTo redirect(fd);
            DebugLog::Error(c.message);
        }
        ::close(fd);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char written[256] = {};
        const std::size_t size = std::fread(written, 1, sizeof written - 1, file);
        std::fclose(file);
        // The only real newline is the one the sink adds. Newlines inside a message come out as \n
        // in two characters, so one message cannot pass for several log lines.
        EXPECT_EQ(std::string(written, size), "error: " + std::string(c.shown) + "\n");
    }
}

TEST(DebugLog, TheStderrSinkShowsColourOnATerminal) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const char* noColour = std::getenv("NO_COLOR");
    // Copied because the pointer from getenv may not survive the unsetenv; later the pointer is
    // only tested for null. The variable is a common request for no colour and would defeat this
    // test.
    std::string savedNoColour = noColour ? noColour : "";
    ::unsetenv("NO_COLOR");
    {
        StderrTo redirect(terminal);
        DebugLog::Warning(kPrefixed);
    }
    if (noColour) ::setenv("NO_COLOR", savedNoColour.c_str(), 1);
    // Read while the terminal side is still open, since closing it first could cost the output on
    // some systems.
    const std::string shown = ReadAvailable(master);
    ::close(terminal);
    ::close(master);
    // Searches instead of comparing the whole, as a terminal normally turns the final newline into
    // a carriage return and a newline.
    EXPECT_NE(shown.find("warning: \x1b[38;2;217;224;66m[Game Configuration] \x1b[39mLoading Variant: A"),
              std::string::npos)
        << shown;
}
