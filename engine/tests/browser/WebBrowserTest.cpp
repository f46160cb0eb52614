// Opening web pages: only https addresses reach the opener, and the process opener passes the
// address as one argument, never through a shell's parsing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/browser/WebBrowser.h"
#include "engine/log/DebugLog.h"
#include "engine/testing/TempFolder.h"

namespace engine::browser {
namespace {

// Keeps each address it is handed and reports success, so a test can see what got past the address
// check without starting a program.
struct RecordingOpener : IWebPageOpener {
    std::vector<std::string> opened;
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

class WebBrowserTest : public ::testing::Test {
  protected:
    // The opener is state shared through WebBrowser, so the one replaced here is kept and put back
    // in TearDown; otherwise later tests would go on recording into this fixture's object.
    void SetUp() override { previous = WebBrowser::SetOpener(recorder); }
    void TearDown() override { WebBrowser::SetOpener(previous); }
    std::shared_ptr<RecordingOpener> recorder = std::make_shared<RecordingOpener>();
    std::shared_ptr<IWebPageOpener> previous;
};

TEST_F(WebBrowserTest, Hello) {
    EXPECT_TRUE(WebBrowser::OpenUrl("https://example.org/privacy"));
    EXPECT_EQ(recorder->opened, std::vector<std::string>{"https://example.org/privacy"});
}

TEST_F(WebBrowserTest, OnlyHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case& c : {Case{"https://example.org/terms", true}, Case{"HTTPS://example.org", true},
                          Case{"http://example.org", false}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"https://", false},
                          Case{"https:///x", false}, Case{"https://exa mple.org", false},
                          Case{"https://example.org/\n--x", false}, Case{"--help", false}, Case{"", false}}) {
        EXPECT_EQ(WebBrowser::IsOpenableUrl(c.url), c.opens) << c.url;
    }
    log::ScopedLogCapture capture;
    // OpenUrl has to apply the rule itself: a refused address gives false and a warning, and the
    // opener is not called.
    EXPECT_FALSE(WebBrowser::OpenUrl("http://example.org"));
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "not an https address"));
    EXPECT_TRUE(recorder->opened.empty());
}

TEST(ProcessWebPageOpenerTest, PassesTheAddressAsOneUninterpretedArgument) {
    // The command is a test double that writes its last argument to a file; the address carries
    // shell syntax that must reach it untouched.
    testkit::TempFolder dir{"opener-arg"};
    const std::string out = dir.Path() + "/arg.txt";
    // After "sh -c script", the next word becomes $0 and the one after it $1. The trailing "sh"
    // fills $0, so the address that Open appends arrives as $1. The format '%s' adds no line
    // break, so the file holds exactly the address.
    ProcessWebPageOpener opener({"/bin/sh", "-c", "printf '%s' \"$1\" > '" + out + "'", "sh"});
    const std::string url = "https://example.org/a;touch${IFS}pwned$(id)&b='c'";
    ASSERT_TRUE(opener.Open(url));
    std::string got;
    // Open may return before the child has written the file, so it is read again every 10 ms, up
    // to 200 times (about two seconds). A missing or half-written file just compares unequal.
    for (int i = 0; i < 200 && got != url; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        got = s.str();
    }
    EXPECT_EQ(got, url);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/pwned"));
}

TEST(ProcessWebPageOpenerTest, AProgramIsNeverLookedUpInPath) {
    // A program called like the opener, first in PATH: it must not be the one that runs.
    testkit::TempFolder dir{"opener"};
    const std::string fake = dir.Path() + "/xdg-open";
    std::ofstream(fake) << "#!/bin/sh\ntouch '" << dir.Path() << "/ran'\n";
    // Without the execute permission a search of PATH would pass over the script, and the test
    // would prove nothing.
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied because the pointer from getenv may not survive the setenv that follows.
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", dir.Path().c_str(), 1);
    log::ScopedLogCapture capture;
    const bool opened = ProcessWebPageOpener({"xdg-open"}).Open("https://example.org");
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "only by a program named by its absolute path"));
}

TEST(ProcessWebPageOpenerTest, AMissingProgramFailsWithAWarning) {
    log::ScopedLogCapture capture;
    // The path is absolute, so it meets the rule on program names and the failure comes from
    // starting it, which Open has to report in its own return value.
    ProcessWebPageOpener opener({"/nonexistent/opener"});
    EXPECT_FALSE(opener.Open("https://example.org"));
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "cannot start /nonexistent/opener"));
}

}  // namespace
}  // namespace engine::browser
