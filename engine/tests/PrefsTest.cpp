/*
 * Checks what preferences survive a save, a damaged file and a file that cannot be read. Each test
 * works on a real file in a temporary folder: one StoredPreferences object loads the file in its
 * constructor and saves, and a second one on the same path shows what reached the disk. Damage
 * costs only the entries that do not read, and the file is copied aside before a save may replace
 * it. Where the content cannot be read at all, no copy is possible and saving is held back
 * instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/DebugLog.h"
#include "engine/platform/FileSystem.h"
#include "engine/prefs/StoredPreferences.h"
#include "engine/testing/TempFolder.h"

using namespace engine;

TEST(StoredPreferences, RoundTripsThroughTheFile) {
    testkit::TempFolder folder{"prefs"};
    platform::PosixFileSystem fs;
    const std::string path = folder.Path() + "/prefs.json";
    {
        // Lives only in this scope, so the values checked below can come from nowhere but the
        // file.
        prefs::StoredPreferences p(fs, path);
        p.SetInt("BackgroundNum", 2);
        p.SetFloat("GameVolume", 0.5f);
        // The quotes have to be escaped in the JSON and restored on reading.
        p.SetString("name", "a \"quoted\" value");
        p.Save();
    }
    prefs::StoredPreferences p(fs, path);
    EXPECT_EQ(p.GetInt("BackgroundNum"), 2);
    EXPECT_FLOAT_EQ(p.GetFloat("GameVolume"), 0.5f);
    EXPECT_EQ(p.GetString("name"), "a \"quoted\" value");
    EXPECT_EQ(p.GetInt("missing", 7), 7);
    EXPECT_EQ(p.GetString("BackgroundNum", "x"), "x");  // wrong type reads the default
    EXPECT_FALSE(fs.Exists(path + ".tmp"));
    p.DeleteKey("BackgroundNum");
    EXPECT_FALSE(p.HasKey("BackgroundNum"));
}

namespace {
// A file as Save writes it, with one entry per kind.
const std::string kGoodFile = R"({
  "BackgroundNum": {"type": "int", "value": 2},
  "GameVolume": {"type": "float", "value": 0.5},
  "QModules.GameConfiguration.ConfigData_Variant": {"type": "string", "value": "B"},
  "ZLast": {"type": "string", "value": "end"}
})";
}  // namespace

TEST(StoredPreferences, EveryEntryThatReadsIsKeptAndTheFileAsItWasIsKeptAside) {
    struct Case {
        const char* name;
        std::string text;
        // Listed in the order of `all`, because the keys found are collected by walking that list.
        std::vector<std::string> kept;
        // A part of the error message: the dropped key where one can be named, else what is wrong
        // with the file as a whole.
        std::string problem;
    };
    std::string wrongType = kGoodFile;
    // 27 is the length of the text searched for, so the entry is swapped as a whole and the JSON
    // stays well formed; only the value no longer fits its type. The shorter pattern used further
    // down is 11 characters long.
    wrongType.replace(wrongType.find(R"({"type": "int", "value": 2})"), 27,
                      R"({"type": "int", "value": "two"})");
    std::string outOfRange = kGoodFile;
    // 3000000000 is above the largest 32-bit int, 2147483647.
    outOfRange.replace(outOfRange.find(R"("value": 2})"), 11, R"("value": 3000000000})");
    // Numbers that are no int, or no int in its range, whatever their notation.
    const auto withCount = [](const std::string& number) {
        // Works on a copy, so kGoodFile stays whole for the other cases.
        std::string text = kGoodFile;
        return text.replace(text.find(R"("value": 2})"), 11, "\"value\": " + number + "}");
    };
    std::string hugeFloat = kGoodFile;
    // Valid as a double but far beyond a float's largest value of about 3.4e38.
    hugeFloat.replace(hugeFloat.find("0.5"), 3, "1e300");
    std::string nested = kGoodFile;
    nested.replace(nested.find(R"({"type": "int", "value": 2})"), 27, R"({"type": "int", "value": [2]})");
    const std::vector<std::string> all = {"BackgroundNum", "GameVolume",
                                          "QModules.GameConfiguration.ConfigData_Variant", "ZLast"};
    const std::vector<std::string> allButCount(all.begin() + 1, all.end());
    // The two cuts differ in what they leave behind. The first ends right after the third entry's
    // "value": so that entry's key is known and named as dropped. The second ends after the comma
    // behind the third entry, so three entries are complete and no dropped key is expected in the
    // log.
    const Case cases[] = {
        {"an entry of the wrong type", wrongType, allButCount, "dropped 'BackgroundNum'"},
        {"an int out of range", outOfRange, allButCount, "dropped 'BackgroundNum'"},
        {"an int below its range", withCount("-2147483649"), allButCount, "dropped 'BackgroundNum'"},
        {"an int of 1e300", withCount("1e300"), allButCount, "dropped 'BackgroundNum'"},
        {"an int of -1e300", withCount("-1e300"), allButCount, "dropped 'BackgroundNum'"},
        {"an int with a fraction", withCount("2.5"), allButCount, "dropped 'BackgroundNum'"},
        {"a float out of range",
         hugeFloat,
         {"BackgroundNum", "QModules.GameConfiguration.ConfigData_Variant", "ZLast"},
         "dropped 'GameVolume'"},
        {"a nested value", nested, allButCount, "dropped 'BackgroundNum'"},
        {"cut off in the third entry",
         kGoodFile.substr(0, kGoodFile.find("\"B\"")),
         {"BackgroundNum", "GameVolume"},
         "dropped 'QModules.GameConfiguration.ConfigData_Variant'"},
        {"cut off between entries",
         kGoodFile.substr(0, kGoodFile.find("\"ZLast\"")),
         {"BackgroundNum", "GameVolume", "QModules.GameConfiguration.ConfigData_Variant"},
         "partly unreadable"},
        {"not JSON at all", "{not json", {}, "partly unreadable"},
        {"not an object", "[1, 2]", {}, "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a copy set aside by an earlier one cannot be taken
        // for this one's.
        testkit::TempFolder folder{"prefs"};
        platform::PosixFileSystem fs;
        const std::string path = folder.Path() + "/prefs.json";
        fs.WriteAll(path, c.text);
        // Has to exist before the preferences do, since the constructor is what reports the
        // damage.
        log::ScopedLogCapture capture;
        std::vector<std::string> present;
        {
            prefs::StoredPreferences p(fs, path);
            for (const auto& key : all) {
                if (p.HasKey(key)) present.push_back(key);
            }
            // Expected in every case, also where the file is valid JSON but not an object.
            EXPECT_TRUE(capture.Contains(log::LogType::Error,
                                         "Stored preferences '" + path + "' are partly unreadable"));
            EXPECT_TRUE(capture.Contains(log::LogType::Error, c.problem));
            EXPECT_TRUE(capture.Contains(log::LogType::Error, "kept as '" + path + ".unreadable'"));
            EXPECT_EQ(fs.ReadAll(path + ".unreadable"), c.text);  // kept whole before anything overwrites it
            EXPECT_EQ(fs.ReadAll(path), c.text);                  // and the original stays until a save
            // With the whole file copied aside, overwriting the original loses nothing, so saving
            // stays allowed.
            EXPECT_FALSE(p.SavesHeldBack());
            p.Save();
        }
        EXPECT_EQ(present, c.kept);
        // Opened after the first object is gone; it sees only the entries that were kept and
        // written.
        prefs::StoredPreferences reopened(fs, path);  // what the save wrote reads cleanly
        for (const auto& key : c.kept) EXPECT_TRUE(reopened.HasKey(key)) << key;
        // The value is checked only where the count was kept; in the cases that drop it there is
        // nothing to compare.
        if (!c.kept.empty() && c.kept.front() == "BackgroundNum")
            EXPECT_EQ(reopened.GetInt("BackgroundNum"), 2);
        // Loading the saved file found no damage, so no second copy was set aside.
        EXPECT_FALSE(fs.Exists(path + ".unreadable.1"));
    }
}

TEST(StoredPreferences, AStringThatIsNotUtf8DoesNotKeepTheOthersFromBeingSaved) {
    testkit::TempFolder folder{"prefs"};
    platform::PosixFileSystem fs;
    const std::string path = folder.Path() + "/prefs.json";
    {
        prefs::StoredPreferences p(fs, path);
        p.SetInt("BackgroundNum", 3);
        // Neither byte is valid here: 0xff never occurs in UTF-8, and 0xc3 needs a continuation
        // byte but is followed by a space. Each becomes a replacement character of its own, EF BF
        // BD, which is why two are expected after loading.
        p.SetString("bytes", "ok \xff\xc3 end");
        log::ScopedLogCapture capture;
        p.Save();
        EXPECT_FALSE(capture.Contains(log::LogType::Error, "could not be saved"));
    }
    prefs::StoredPreferences p(fs, path);
    EXPECT_EQ(p.GetInt("BackgroundNum"), 3);
    EXPECT_EQ(p.GetString("bytes"), "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
    // The replacement happened on saving, so the file on disk was valid and loading it had nothing
    // to set aside.
    EXPECT_FALSE(fs.Exists(path + ".unreadable"));
}

TEST(StoredPreferences, AFileThatCannotBeReadIsNeverSavedOver) {
    testkit::TempFolder folder{"prefs"};
    platform::PosixFileSystem fs;
    const std::string path = folder.Path() + "/prefs.json";
    std::filesystem::create_directory(path);  // a directory in its place: reading it fails
    log::ScopedLogCapture capture;
    prefs::StoredPreferences p(fs, path);
    EXPECT_TRUE(capture.Contains(log::LogType::Error, "Stored preferences '" + path + "' could not be read"));
    // Saving now would destroy content that nobody has seen or copied, so the object refuses for
    // as long as this holds.
    EXPECT_TRUE(p.SavesHeldBack());
    p.SetInt("BackgroundNum", 1);
    // Returns normally and only logs a warning; the caller gets no exception for the save that did
    // not happen.
    p.Save();
    EXPECT_TRUE(capture.Contains(log::LogType::Warning, "are not saved"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Not even a temporary file appears, so the save stopped before writing anything.
    EXPECT_FALSE(fs.Exists(path + ".tmp"));
}
