// Arbitrary bytes as the stored player preferences file. Input: the file, then "====" and a string
// to store, then "====" and extra keys to look at, one a line. Properties: reading never holds saves
// back when the file could be read; a file that is not read whole is first kept aside, byte for
// byte; what was kept, and what was set, reads the same after a save and a fresh load, and that
// load finds nothing to keep aside.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/FuzzInput.h"

using engine::platform::FaultInjectingFileSystem;
using engine::prefs::StoredPreferences;
using engine::testkit::FuzzRequire;

namespace {
const std::string kFolder = "/data";
const std::string kFile = kFolder + "/prefs.json";
const std::string kSetKey = "QUORV_CACHED_GAME_CONFIG ";

// What every getter answers for a key, floats by their bits (so -0 and 0 differ).
using Snapshot = std::tuple<bool, int, std::uint32_t, std::string>;
Snapshot Look(const StoredPreferences& prefs, const std::string& key) {
    return {prefs.HasKey(key), prefs.GetInt(key, -7),
            std::bit_cast<std::uint32_t>(prefs.GetFloat(key, -7.5f)), prefs.GetString(key, "<none>")};
}

std::vector<std::string> AsideCopies(const FaultInjectingFileSystem& fs) {
    std::vector<std::string> copies;
    for (const auto& name : fs.List(kFolder)) {
        if (name.rfind("prefs.json.unreadable", 0) == 0) copies.push_back(kFolder + "/" + name);
    }
    return copies;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const auto sections = engine::testkit::FuzzSections(engine::testkit::FuzzText(data, size), 3);
    std::vector<std::string> keys = {"BackgroundNum", "GameVolume", kSetKey, "a", "b", ""};
    std::string_view extra = sections[2];
    while (!extra.empty()) {
        const std::size_t end = extra.find('\n');
        keys.emplace_back(extra.substr(0, end));
        extra = end == std::string_view::npos ? std::string_view() : extra.substr(end + 1);
    }

    FaultInjectingFileSystem fs;
    fs.PutDurable(kFile, sections[0]);
    std::vector<Snapshot> before;
    {
        StoredPreferences prefs(fs, kFile);
        FuzzRequire(!prefs.SavesHeldBack(), "a file that could be read never holds saves back");
        const auto copies = AsideCopies(fs);
        FuzzRequire(copies.size() <= 1, "one load keeps at most one copy aside");
        for (const auto& copy : copies) {
            FuzzRequire(fs.ReadAll(copy) == sections[0], "the copy kept aside is the file as it was");
        }
        prefs.SetString(kSetKey, std::string(sections[1]));
        for (const auto& key : keys) before.push_back(Look(prefs, key));
        prefs.Save();
    }
    // A string that is not UTF-8 comes back with replacement characters: that is what the library
    // writes for it.
    const std::string written = nlohmann::json(std::string(sections[1]))
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == kSetKey) std::get<3>(before[i]) = nlohmann::json::parse(written).get<std::string>();
    }

    const std::size_t copies = AsideCopies(fs).size();
    StoredPreferences reloaded(fs, kFile);
    FuzzRequire(AsideCopies(fs).size() == copies, "a saved file reads whole");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        FuzzRequire(Look(reloaded, keys[i]) == before[i], "every value reads the same after a save");
    }
    return 0;
}
