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
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},      {"--frames"},       {"--frames", "ten"},         {"--frames", "-3"},
        {"--seed", "-1"}, {"--data-dir", ""}, {"--screenshot-frame", "5"}, {"--frames", "12x"},
    };
    for (const auto& args : cases) {
        auto r = ParseOptions(args);
        EXPECT_FALSE(r.error.empty()) << args[0];
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}
