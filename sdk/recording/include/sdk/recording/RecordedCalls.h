#pragma once
// Small views of a call record for tests and tools.
#include <string>
#include <vector>

#include "sdk/recording/CallRecorder.h"

namespace sdk::recording {

// The names of the recorded calls, in order.
inline std::vector<std::string> CallNames(const CallRecorder& recorder) {
    std::vector<std::string> names;
    for (const auto& call : recorder.Calls()) names.push_back(call.Name);
    return names;
}

// The compact JSON of the arguments of the `index`-th call named `name` (negative: from the end),
// or "<none>".
inline std::string ArgumentsOf(const CallRecorder& recorder, const std::string& name, int index = 0) {
    const auto calls = recorder.Calls(name);
    const int count = static_cast<int>(calls.size());
    const int at = index < 0 ? count + index : index;
    return at >= 0 && at < count ? calls[static_cast<std::size_t>(at)].Arguments.dump() : "<none>";
}

}  // namespace sdk::recording
