/*
 * Feeds argument lists to the parser and checks the options or the error text it returns, then
 * checks that the usage text covers what a player and a script writer need. An empty error marks a
 * successful parse, so the tests assert it before they read any option.
 */
#include <gtest/gtest.h>

#include "Options.h"

using app::ParseOptions;

TEST(Options, Hello) {
    auto r = ParseOptions(
        {"--headless", "--fixed-step", "--frames", "120", "--seed", "7", "--data-dir", "/tmp/d"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.fixedStep);
    EXPECT_EQ(r.options.frames, 120);
    EXPECT_EQ(r.options.seed.value(), 7u);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
}

TEST(Options, BadArgumentsGiveOneLine) {
    // Numbers must be whole and in range: "12x" fails for its tail, "450x975x2" for its third
    // part, and "0x975" for a zero width.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-3"},
        {"--seed", "-1"},
        {"--data-dir", ""},
        {"--screenshot-frame", "5"},
        {"--frames", "12x"},
        {"--window-size"},
        {"--window-size", "450"},
        {"--window-size", "0x975"},
        {"--window-size", "450x-1"},
        {"--window-size", "x975"},
        {"--window-size", "450x975x2"},
    };
    for (const auto& args : cases) {
        auto r = ParseOptions(args);
        // Each case needs at least one argument, because the failure message prints the first.
        EXPECT_FALSE(r.error.empty()) << args[0];
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(Options, WindowSizeIsWidthByHeight) {
    auto r = ParseOptions({"--window-size", "900x1950"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, 900);
    EXPECT_EQ(r.options.windowHeight, 1950);
    EXPECT_EQ(ParseOptions({}).options.windowWidth, 0);  // the default size
}

TEST(Options, HelpSaysHowToPlayWhereTheDataIsAndHowToScriptPresses) {
    const std::string help = app::UsageText();
    for (const char* part : {"Click a button", "tap it", "Closing the window quits", "$XDG_DATA_HOME/peghero",
                             "~/.local/share/peghero", "FRAME X Y", "FRAME @NAME", "60 @PlayButton"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    // The names come from the program's own list, so a name added there fails here until the help
    // mentions it.
    for (const std::string& name : app::PressableObjectNames()) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}
