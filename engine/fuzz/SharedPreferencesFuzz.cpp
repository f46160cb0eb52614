// Arbitrary bytes as a shared-preferences file, read through the bridge as the secure store reads
// it. Input: the file, then "====" and a value, then "====" and extra keys to look at, one a line.
// Properties: escaping round-trips any text; what Contains says agrees with GetString; an entry
// that a put does not touch reads the same after the file has been rewritten and read again; the
// value put reads back byte for byte; a file this code wrote is never unreadable.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/FaultInjectingFileSystem.h"
#include "engine/platform/SharedPreferences.h"
#include "engine/testing/FuzzInput.h"

using engine::platform::FaultInjectingFileSystem;
using engine::platform::ISharedPreferences;
using engine::platform::SharedPreferencesBridge;
using engine::testkit::FuzzRequire;

namespace {
const std::string kFolder = "/data";
const std::string kName = "SecureStorage";
const std::string kPutKey = "InstallationToken";

struct Missing {
    bool operator==(const Missing&) const = default;
};
struct OtherKind {
    bool operator==(const OtherKind&) const = default;
};
using Entry = std::variant<Missing, OtherKind, std::string>;

Entry Look(ISharedPreferences& prefs, const std::string& key) {
    const bool contains = prefs.Contains(key);
    try {
        auto value = prefs.GetString(key, std::nullopt);
        FuzzRequire(contains == value.has_value(), "Contains agrees with GetString");
        if (!value) return Missing{};
        return *value;
    } catch (const std::runtime_error&) {
        FuzzRequire(contains, "only an entry that exists can be of another kind");
        return OtherKind{};
    }
}

std::size_t UnreadableCopies(const FaultInjectingFileSystem& fs) {
    std::size_t n = 0;
    for (const auto& name : fs.List(kFolder + "/shared_prefs")) {
        n += name.rfind(kName + ".xml.unreadable", 0) == 0;
    }
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const auto input = engine::testkit::FuzzText(data, size);
    const auto sections = engine::testkit::FuzzSections(input, 3);
    const std::string value(sections[1]);

    FuzzRequire(engine::platform::XmlUnescape(engine::platform::XmlEscape(input)) == input,
                "escaping round-trips");

    std::vector<std::string> keys = {kPutKey, "a", "b", "&", "\"", "'", "<", " "};
    std::string_view extra = sections[2];
    while (!extra.empty()) {
        const std::size_t end = extra.find('\n');
        keys.emplace_back(extra.substr(0, end));
        extra = end == std::string_view::npos ? std::string_view() : extra.substr(end + 1);
    }

    auto fs = std::make_shared<FaultInjectingFileSystem>();
    std::map<std::string, Entry> before;
    {
        SharedPreferencesBridge bridge(fs, kFolder);
        fs->PutDurable(bridge.FilePath(kName), sections[0]);
        auto prefs = bridge.GetSharedPreferences(kName, SharedPreferencesBridge::ModePrivate);
        for (const auto& key : keys) before[key] = Look(*prefs, key);
        prefs->Edit()->PutString(kPutKey, value).Apply();
        FuzzRequire(Look(*prefs, kPutKey) == Entry(value), "the value put reads back at once");
    }
    before[kPutKey] = value;

    const std::size_t copies = UnreadableCopies(*fs);
    SharedPreferencesBridge bridge(fs, kFolder);
    auto prefs = bridge.GetSharedPreferences(kName, SharedPreferencesBridge::ModePrivate);
    FuzzRequire(UnreadableCopies(*fs) == copies, "the file the bridge wrote reads again");
    for (const auto& key : keys) {
        FuzzRequire(Look(*prefs, key) == before[key], "every entry reads the same after the rewrite");
    }
    return 0;
}
