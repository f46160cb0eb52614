#pragma once
// Small pieces shared by the fuzz targets: an input split into sections, a check that stops the
// run with a message (libFuzzer then keeps the input as a crash), and a debug log that stays quiet.
//
// Sections are separated by a line "====" ("\n====\n"), so that a hand-made seed with a stored
// file and its companions stays readable text. Header-only: fuzz targets and their replay builds
// link nothing extra for it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/DebugLog.h"

namespace engine::testkit {

inline constexpr std::string_view kFuzzSectionSeparator = "\n====\n";

// The bytes as text.
inline std::string_view FuzzText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// `count` sections; missing ones are empty and the last one takes the rest of the input.
inline std::vector<std::string_view> FuzzSections(std::string_view input, std::size_t count) {
    std::vector<std::string_view> sections;
    sections.reserve(count);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t at = input.find(kFuzzSectionSeparator);
        if (at == std::string_view::npos) {
            sections.push_back(input);
            input = {};
            continue;
        }
        sections.push_back(input.substr(0, at));
        input.remove_prefix(at + kFuzzSectionSeparator.size());
    }
    sections.push_back(input);
    return sections;
}

// Stops the run when `condition` does not hold: the property named by `what` is broken.
inline void FuzzRequire(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

// Keeps the debug log's messages away from stderr for the rest of the process: a bad input is
// expected to be logged, and libFuzzer's output should stay readable.
inline void SilenceDebugLog() {
    static const bool silenced = [] {
        log::DebugLog::SetSink([](const log::DebugLogEntry&) {});
        return true;
    }();
    (void)silenced;
}

}  // namespace engine::testkit
