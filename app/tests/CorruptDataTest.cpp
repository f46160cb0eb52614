// The executable over each kind of damaged stored file: `peghero` runs headless, reaches the main
// menu (its Play button can be pressed), names the damaged file on its log, and keeps every value
// that could still be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Executable.h"
#include "device/DeviceData.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Gzip.h"
#include "engine/testing/TempFolder.h"

namespace {

using engine::platform::GzipCompress;
using engine::platform::GzipDecompress;

// Planted in the token file and searched for afterwards, to tell a kept token from a newly made
// one.
const std::string kToken = "0190a1b2c3d47e5f8a9b0c1d2e3f4a5b";
const game::DeviceData kRecord{3, true, 12.5f, 1710408413750, 1710408500000, 120, 40, true};

// Wraps any entry in a well-formed document, so a wrong-typed entry is the only thing wrong with
// the file.
std::string TokenFile(const std::string& entry) {
    return "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n    " + entry + "\n</map>\n";
}
const std::string kTokenFile = TokenFile("<string name=\"InstallationToken\">" + kToken + "</string>");
// The nickname carries <, & and quotes to show that such characters survive being loaded and
// saved. The order of entries matters too: the damages below hit GameVolume, the second, and
// Nickname, the last.
const std::string kPrefsFile = R"({
  "BackgroundNum": {"type": "int", "value": 2},
  "GameVolume": {"type": "float", "value": 0.5},
  "QModules.GameConfiguration.ConfigData_Variant": {"type": "string", "value": "B"},
  "Nickname": {"type": "string", "value": "peg <3 & \"friends\""}
})";

using apptest::ReadFile;
using apptest::RunGame;
using apptest::RunResult;
using apptest::WriteFile;

// One case of the parameterised test: which file to spoil, how to spoil it, and the log text that
// must follow.
struct Damage {
    const char* name;
    // Also selects the branch of checks in the test body, so it must match the strings compared
    // there.
    const char* file;  // in the data folder
    std::function<void(const std::string& path)> spoil;
    // Starts with the closing quote of the path, because the test searches for a quote, the path
    // and this text joined together.
    const char* logged;  // after the damaged file's path, on the log
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

// Works on a copy, so the shared good record stays intact. One bit changes and the length does
// not, so this differs from the truncated case.
std::string FlipAByte(std::string bytes) {
    bytes[bytes.size() / 2] ^= 0x20;  // inside the deflate data: the CRC cannot match
    return bytes;
}

// Computed from kRecord during static initialisation, so it has to stay below kRecord in this
// file.
const std::string kGoodRecord = GzipCompress(game::ToStoredForm(kRecord));

// The names are more than labels: the test looks for "garbage" and "bad entry" in them to choose
// extra checks, so rewording a name can silently drop a check.
const Damage kDamages[] = {
    {"device record truncated", "DeviceData",
     [](const std::string& p) { WriteFile(p, kGoodRecord.substr(0, kGoodRecord.size() / 2)); },
     "' could not be read"},
    {"device record with a flipped byte", "DeviceData",
     [](const std::string& p) { WriteFile(p, FlipAByte(kGoodRecord)); }, "' could not be read"},
    {"device record of wrong types", "DeviceData",
     [](const std::string& p) { WriteFile(p, GzipCompress(R"({"HighScore":"many","IsCompleted":1})")); },
     "' could not be read: IsCompleted is not true or false"},
    {"device record out of range", "DeviceData",
     [](const std::string& p) {
         // 3000000000 is above 2147483647, the largest signed 32-bit value, and 1e20 does not fit
         // in 64 bits either. The expected message names the first of the two.
         WriteFile(p, GzipCompress(R"({"HighScore":3000000000,"CoinsAmount":1e20})"));
     },
     "' could not be read: HighScore is out of range"},
    {"device record that is a directory", "DeviceData",
     [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }, "' is a directory"},
    {"shared preferences of garbage", "shared_prefs/SecureStorage.xml",
     [](const std::string& p) { WriteFile(p, "\x01\x02 not <xml at all"); }, "' are unreadable"},
    {"shared preferences with a wrong-typed token", "shared_prefs/SecureStorage.xml",
     [](const std::string& p) { WriteFile(p, TokenFile("<int name=\"InstallationToken\" value=\"5\" />")); },
     "' is an <int> entry, not a string"},
    {"player preferences with one bad entry", "prefs.json",
     [](const std::string& p) {
         std::string text = kPrefsFile;
         // The 12 characters replaced are exactly "value": 0.5 with its quotes. The file stays
         // valid JSON, but an entry of type float now holds a string.
         text.replace(text.find(R"("value": 0.5)"), 12, R"("value": "loud")");
         WriteFile(p, text);
     },
     "' are partly unreadable"},
    {"player preferences truncated", "prefs.json",
     [](const std::string& p) { WriteFile(p, kPrefsFile.substr(0, kPrefsFile.find("\"Nickname\"") + 20)); },
     "' are partly unreadable"},
};

// GoogleTest builds a new fixture for each case, so each gets its own temporary folder.
class CorruptData : public ::testing::TestWithParam<Damage> {
  protected:
    std::string Path(const std::string& name) const { return folder.Path() + "/data/" + name; }
    engine::testkit::TempFolder folder{"corrupt-data"};
};

}  // namespace

TEST_P(CorruptData, TheGameReachesTheMenuNamesTheFileAndKeepsWhatStillReads) {
    const Damage& damage = GetParam();
    // All three files start out good; the two that are not spoiled then show that damage to one
    // does not spread to the others.
    WriteFile(Path("DeviceData"), kGoodRecord);
    WriteFile(Path("shared_prefs/SecureStorage.xml"), kTokenFile);
    WriteFile(Path("prefs.json"), kPrefsFile);
    const std::string damaged = Path(damage.file);
    // The good file has to go first, since one case creates a directory at this very path.
    std::filesystem::remove(damaged);
    damage.spoil(damaged);
    // Stays empty when the damage is a directory, and the checks on the device record use that to
    // tell the cases apart.
    const std::string before = std::filesystem::is_regular_file(damaged) ? ReadFile(damaged) : "";
    // Play is pressed on the last frame: the button exists only on the main menu, and the run it
    // starts is not built before the game quits.
    WriteFile(folder.Path() + "/press.txt", "60 @PlayButton\n");

    const RunResult run = RunGame({"--headless", "--fixed-step", "--frames", "61", "--data-dir",
                                   folder.Path() + "/data", "--input", folder.Path() + "/press.txt"},
                                  folder.Path() + "/output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("no active object named 'PlayButton'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'" + damaged + damage.logged), std::string::npos) << run.output;

    const std::string file = damage.file;
    if (file == "DeviceData") {
        if (!before.empty()) EXPECT_EQ(ReadFile(Path("DeviceData.corrupt")), before);  // kept for inspection
        if (before.empty()) EXPECT_TRUE(std::filesystem::is_directory(damaged));       // left alone
    } else {
        // The undamaged record must survive the session's own load and save. Only fields that a
        // session does not change are compared.
        const game::DeviceData record = game::ParseStoredForm(GzipDecompress(ReadFile(Path("DeviceData"))));
        EXPECT_EQ(record.HighScore, kRecord.HighScore);
        EXPECT_EQ(record.CoinsAmount, kRecord.CoinsAmount);
        EXPECT_EQ(record.MergeGameplayFirstSessionInitialized, kRecord.MergeGameplayFirstSessionInitialized);
    }
    const std::string tokens = ReadFile(Path("shared_prefs/SecureStorage.xml"));
    if (file == "shared_prefs/SecureStorage.xml") {
        // Neither damaged form holds the old token, so the game must have written a fresh one as a
        // proper string entry.
        EXPECT_EQ(tokens.find(kToken), std::string::npos);
        EXPECT_NE(tokens.find("<string name=\"InstallationToken\">"), std::string::npos)
            << tokens;  // a new one
        if (std::string(damage.name).find("garbage") != std::string::npos)
            EXPECT_EQ(ReadFile(damaged + ".unreadable"), before);
    } else {
        EXPECT_NE(tokens.find("<string name=\"InstallationToken\">" + kToken + "</string>"),
                  std::string::npos)
            << tokens;
    }
    const auto prefs = nlohmann::json::parse(ReadFile(Path("prefs.json")));
    // No damage touches these two entries, so they must survive in every case, even when
    // prefs.json itself is the spoiled file.
    EXPECT_EQ(prefs["BackgroundNum"]["value"], 2);
    EXPECT_EQ(prefs["QModules.GameConfiguration.ConfigData_Variant"]["value"], "B");
    if (file == "prefs.json") {
        EXPECT_EQ(ReadFile(damaged + ".unreadable"), before);
        // The entry may be missing or hold another value, but not the bad one. The contains check
        // must come first, because operator[] on a const json needs the key to exist.
        EXPECT_FALSE(prefs.contains("GameVolume") && prefs["GameVolume"]["value"] == "loud");
        if (std::string(damage.name).find("bad entry") != std::string::npos) {
            // This entry comes after the bad one, so one bad entry must not cost those behind it.
            // The truncated case cuts into it and is not checked.
            EXPECT_EQ(prefs["Nickname"]["value"], "peg <3 & \"friends\"");
        }
    } else {
        EXPECT_EQ(prefs["GameVolume"]["value"], 0.5);
        EXPECT_EQ(prefs["Nickname"]["value"], "peg <3 & \"friends\"");
    }
}

INSTANTIATE_TEST_SUITE_P(App, CorruptData, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "device record truncated" becomes device_record_truncated. Names
                             // must still differ after that replacement.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
