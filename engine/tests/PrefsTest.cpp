#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log/DebugLog.h"
#include "engine/platform/FileSystem.h"
#include "engine/prefs/StoredPreferences.h"

using namespace engine;

namespace {
std::string TempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("peghero-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}
}  // namespace

TEST(StoredPreferences, RoundTripsThroughTheFile) {
    platform::PosixFileSystem fs;
    const std::string path = TempDir() + "/prefs.json";
    {
        prefs::StoredPreferences p(fs, path);
        p.SetInt("BackgroundNum", 2);
        p.SetFloat("GameVolume", 0.5f);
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

TEST(StoredPreferences, UnreadableFileStartsEmptyAndIsLogged) {
    platform::PosixFileSystem fs;
    const std::string path = TempDir() + "/prefs.json";
    fs.WriteAll(path, "{not json");
    log::ScopedLogCapture capture;
    prefs::StoredPreferences p(fs, path);
    EXPECT_FALSE(p.HasKey("anything"));
    EXPECT_TRUE(capture.Contains(log::LogType::Error, "unreadable"));
}
