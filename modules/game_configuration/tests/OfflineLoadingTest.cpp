/*
 * Checks how a configuration load picks a variant and which embedded JSON file it then reads. The
 * selector answers with the variant already stored in preferences, or else reads the variants
 * file, draws a number against the summed weights and stores the result. The loader turns that
 * answer into a file name and falls back to the plain configuration when no variant file can be
 * used. Fixture tests replace the embedded files and preferences, which are process-wide, and pass
 * in their own draw so that results are repeatable. The last two tests need neither and check only
 * the names and their validation.
 */
#include <gtest/gtest.h>

#include <array>

#include "TestConfig.h"
#include "engine/assets/EmbeddedFiles.h"
#include "engine/log/DebugLog.h"
#include "engine/prefs/StoredPreferences.h"
#include "game_configuration/api/OfflineConfigDataLoader.h"
#include "game_configuration/api/OfflineVariantSelector.h"
#include "game_configuration/configuration/GeneratedFileSettings.h"

using namespace qmodules::game_configuration;
using namespace qmodules::game_configuration::testing;
using engine::log::LogType;
using engine::log::ScopedLogCapture;
using engine::prefs::StoredPreferences;

namespace {

// The preferences entry the selector reads and writes; tests seed it to fake an earlier run and
// inspect it afterwards.
constexpr const char* kKey = OfflineVariantSelector::VARIANT_KEY;

// Keys carry the "resources/" prefix and ".json" suffix that the settings' resource paths leave
// out, so "Configs/T_Zero" is found here as "resources/Configs/T_Zero.json". TestGame_Broken is
// cut off on purpose, so it exists but does not parse, and there is no TestGame_C, so choosing C
// leads to a missing file.
const std::array<engine::assets::EmbeddedFile, 12> kFiles{{
    {"resources/Configs/T_Variants.json",
     R"({"Variants": [{"variant": "A", "weight": 1}, {"variant": "B", "weight": 1}]})"},
    {"resources/Configs/T_Zero.json",
     R"({"Variants": [{"variant": "A", "weight": 0}, {"variant": "B", "weight": 0}]})"},
    {"resources/Configs/T_BZero.json",
     R"({"Variants": [{"variant": "A", "weight": 1}, {"variant": "B", "weight": 0}]})"},
    {"resources/Configs/T_WithC.json",
     R"({"Variants": [{"variant": "A", "weight": 0}, {"variant": "C", "weight": 1}]})"},
    {"resources/Configs/T_WithBroken.json", R"({"Variants": [{"variant": "Broken", "weight": 1}]})"},
    {"resources/Configs/T_Invalid.json", R"({"Variants": [{"variant": 3}]})"},
    {"resources/Configs/T_Empty.json", R"({"Variants": []})"},
    {"resources/Configs/TestGame_A.json", R"({"rows": [{"id": "A"}]})"},
    {"resources/Configs/TestGame_B.json", R"({"rows": [{"id": "B"}]})"},
    {"resources/Configs/TestGame_Broken.json", R"({"rows": [)"},
    {"resources/Configs/TestGame.json", R"({"rows": [{"id": "default"}]})"},
    {"resources/Configs/Other.json", R"({"rows": [{"id": "other"}]})"},
}};

class OfflineLoading : public ::testing::Test {
  protected:
    // Runs before each test, so a variant stored by one test cannot decide the next. Rows of a
    // table inside one test still share the same store.
    void SetUp() override {
        engine::assets::EmbeddedFiles::Install(kFiles);
        StoredPreferences::Install(StoredPreferences::InMemory());
    }
    void TearDown() override {
        engine::assets::EmbeddedFiles::Uninstall(kFiles);
        StoredPreferences::Install(nullptr);
    }

    static std::shared_ptr<GeneratedFileSettings> Names(const std::string& variants,
                                                        const std::string& config = "TestGame") {
        auto names = std::make_shared<GeneratedFileSettings>();
        names->m_variantName = variants;
        names->m_configName = config;
        return names;
    }
    static std::string LoadedId(const std::shared_ptr<TestConfig>& config) {
        return config && !config->rows.empty() ? config->rows[0]->id : "<none>";
    }
    StoredPreferences& Prefs() { return StoredPreferences::Instance(); }
};

TEST_F(OfflineLoading, Hello) {
    OfflineConfigDataLoader loader;
    loader.fileSettings = Names("T_Variants");
    loader.SetVariantDraw([](float) { return 0.5f; });
    EXPECT_EQ(LoadedId(loader.Load<TestConfig>()), "A");
    EXPECT_EQ(Prefs().GetString(kKey), "A");
}

// Runs the selector alone, without the loader. With weights 1 and 1 the running sums are 1 and 2:
// a draw of 0.5 is below 1 and gives A, 1.0 is not below 1 but is below 2 and gives B, and 2.0 is
// below neither.
TEST_F(OfflineLoading, VariantDrawTable) {
    const struct {
        const char* variantsFile;
        const char* stored;  // null: nothing stored
        float draw;          // negative: the draw must not be made
        const char* expected;
        const char* storedAfter;  // null: nothing stored
        // Whether the selector itself logs an error. Choosing nothing is not one at this level;
        // the loader reports that case.
        bool error;
    } cases[] = {
        {"T_Variants", nullptr, 0.5f, "A", "A", false},
        {"T_Variants", nullptr, 0.0f, "A", "A", false},
        {"T_Variants", nullptr, 1.0f, "B", "B", false},  // r < running sum is strict
        {"T_Variants", nullptr, 1.9f, "B", "B", false},
        {"T_Variants", nullptr, 2.0f, "", nullptr, false},  // on the total: nothing chosen
        {"T_Zero", nullptr, 0.0f, "", nullptr, false},      // a total of 0 chooses nothing
        {"T_Empty", nullptr, 0.0f, "", nullptr, false},
        {"T_BZero", "B", -1, "B", "B", false},     // sticky, even at weight 0
        {"T_Variants", "C", -1, "C", "C", false},  // stored: served as it stands, the file unread
        {"NoSuchFile", "B", -1, "B", "B", false},
        {"T_Variants", "", -1, "", "", false},
        {"NoSuchFile", nullptr, -1, "", nullptr, true},
        {"T_Invalid", nullptr, -1, "", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variantsFile) + " stored=" + (c.stored ? c.stored : "-") +
                     " draw=" + std::to_string(c.draw));
        // Clears what the previous row stored; otherwise its variant would be served and this
        // row's draw would never happen.
        Prefs().DeleteAll();
        if (c.stored) Prefs().SetString(kKey, c.stored);
        auto names = Names(c.variantsFile);
        bool drawn = false;
        OfflineVariantSelector selector(*names, [&](float total) {
            drawn = true;
            EXPECT_GE(c.draw, 0) << "no draw expected";
            EXPECT_LE(c.draw, total);
            return c.draw;
        });
        ScopedLogCapture log;
        EXPECT_EQ(selector.Select(), c.expected);
        // An empty variants list still reaches the draw, with a total of 0, while a missing or
        // malformed file stops before it.
        EXPECT_EQ(drawn, c.draw >= 0);
        if (c.storedAfter) {
            // The fallback text tells a missing entry apart from a stored one.
            EXPECT_EQ(Prefs().GetString(kKey, "<none>"), c.storedAfter);
        } else {
            EXPECT_FALSE(Prefs().HasKey(kKey));
        }
        EXPECT_EQ(log.Contains(LogType::Error, GameConfigDebug::PREFIX), c.error);
    }
}

// A failed choice must not be stored, or later runs would be stuck without a variant.
TEST_F(OfflineLoading, ADrawThatChoosesNothingLeavesTheChoiceToTheNextRun) {
    OfflineConfigDataLoader loader;
    loader.fileSettings = Names("T_Variants");
    // Returning the total itself, 2 here, is the one value in the permitted range that lies below
    // no running sum.
    loader.SetVariantDraw([](float total) { return total; });
    {
        ScopedLogCapture log;
        EXPECT_EQ(LoadedId(loader.Load<TestConfig>()), "default");
        EXPECT_TRUE(
            log.Contains(LogType::Error, "Bad variant selection. Variant is null or empty :: variant = "));
    }
    EXPECT_FALSE(Prefs().HasKey(kKey));
    auto names = Names("T_Variants");
    EXPECT_EQ(OfflineVariantSelector(*names, [](float) { return 1.5f; }).Select(), "B");
    // A draw of 0 would give A, so getting B shows that the choice stored by the line above was
    // used instead.
    EXPECT_EQ(OfflineVariantSelector(*names, [](float) { return 0.0f; }).Select(), "B");
    EXPECT_EQ(Prefs().GetString(kKey), "B");
}

TEST_F(OfflineLoading, AStoredChoiceIsLoadedWithoutTheVariantsFile) {
    OfflineConfigDataLoader loader;
    loader.fileSettings = Names("NoSuchFile");
    // ADD_FAILURE is used because FAIL returns from the function without a value, which a lambda
    // returning float cannot do.
    loader.SetVariantDraw([](float) -> float {
        ADD_FAILURE() << "no draw expected";
        return 0;
    });
    Prefs().SetString(kKey, "B");
    ScopedLogCapture log;
    EXPECT_EQ(LoadedId(loader.Load<TestConfig>()), "B");
    EXPECT_FALSE(log.Contains(LogType::Error, ""));
}

// Both ends of the range are allowed, so callers must cope with a draw equal to the total. The
// assertions stop at the first bad value rather than reporting up to a thousand.
TEST_F(OfflineLoading, TheDefaultDrawStaysWithinTheTotal) {
    for (int i = 0; i < 1000; ++i) {
        const float r = OfflineVariantSelector::DefaultDraw(2.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 2.0f);
    }
    EXPECT_EQ(OfflineVariantSelector::DefaultDraw(0.0f), 0.0f);
}

// The variant comes from preferences here, so the message does not depend on a fresh draw. The
// expected text includes the colour markup of the log prefix.
TEST_F(OfflineLoading, EveryLoadOfAVariantIsAnnounced) {
    OfflineConfigDataLoader loader;
    loader.fileSettings = Names("T_Variants");
    Prefs().SetString(kKey, "B");
    ScopedLogCapture log;
    EXPECT_EQ(LoadedId(loader.Load<TestConfig>()), "B");
    EXPECT_TRUE(log.Contains(
        LogType::Log, "<color=#D9E042>[Game Configuration] </color>Loading Variant: B,force? (False)"));
    EXPECT_FALSE(log.Contains(LogType::Error, ""));
}

// Covers the ways a variant can fail: none chosen, no variants file, no file for the variant, or
// one that does not parse. A stored Z is tried although T_Variants does not list it. In the last
// row the plain configuration is missing too, so nothing is loaded.
TEST_F(OfflineLoading, FallsBackToTheConfigurationWithoutVariant) {
    const struct {
        const char* variantsFile;
        const char* stored;
        const char* configName;
        const char* expected;
        const char* error;
    } cases[] = {
        {"T_Zero", nullptr, "TestGame", "default",
         "Bad variant selection. Variant is null or empty :: variant = "},
        {"NoSuchFile", nullptr, "TestGame", "default",
         "Couldn't find 'Configs/NoSuchFile' file on a Resource folder"},
        {"T_WithC", nullptr, "TestGame", "default",
         "Couldn't find 'Configs/TestGame_C' file on a Resource folder. Variant = C"},
        {"T_WithBroken", nullptr, "TestGame", "default", "Couldn't read 'Configs/TestGame_Broken'"},
        {"T_Variants", "Z", "TestGame", "default",
         "Couldn't find 'Configs/TestGame_Z' file on a Resource folder. Variant = Z"},
        {"T_Zero", nullptr, "NoDefault", "<none>",
         "Couldn't find 'Configs/NoDefault' file on a Resource folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variantsFile);
        Prefs().DeleteAll();
        if (c.stored) Prefs().SetString(kKey, c.stored);
        OfflineConfigDataLoader loader;
        loader.fileSettings = Names(c.variantsFile, c.configName);
        // Half the total selects the only weighted entry: for T_WithC the total is 1, and 0.5 is
        // not below A's sum of 0 but is below C's sum of 1. For T_Zero it gives 0, which selects
        // nothing.
        loader.SetVariantDraw([](float total) { return total / 2; });
        ScopedLogCapture log;
        EXPECT_EQ(LoadedId(loader.Load<TestConfig>()), c.expected);
        EXPECT_TRUE(log.Contains(LogType::Error, c.error));
    }
}

TEST_F(OfflineLoading, ALoadWithoutFileSettingsUsesTheDefaultNames) {
    OfflineConfigDataLoader loader;
    std::vector<std::string> messages;
    EXPECT_FALSE(loader.IsValid(messages));
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid File settings"});
    EXPECT_EQ(GeneratedFileSettings::GetResourcePath(GeneratedFileSettings().m_variantName),
              "Configs/VariantConfig");
}

TEST(GeneratedFileSettings, NamesTheResources) {
    GeneratedFileSettings names;
    EXPECT_EQ(names.GetNameForVariant("B"), "GameConfig_B");
    EXPECT_EQ(GeneratedFileSettings::GetResourcePath(names.GetNameForVariant("B")), "Configs/GameConfig_B");
    EXPECT_EQ(GeneratedFileSettings::GetResourcePath(names.m_configName), "Configs/GameConfig");
}

// One messages vector is reused throughout, and each exact comparison passes only if IsValid
// replaces earlier messages instead of appending to them.
TEST(GeneratedFileSettings, ValidatesItsNames) {
    std::vector<std::string> messages;
    GeneratedFileSettings names;
    // Needed for the settings to be valid, since the defaults have no output folder; the second
    // settings object below leaves it unset and gets a message for it.
    names.m_outputFolder.Path = "game/common/config/generated";
    EXPECT_TRUE(names.IsValid(messages));

    // Equals the default configuration name, so both would resolve to the same resource.
    names.m_variantName = "GameConfig";
    EXPECT_FALSE(names.IsValid(messages));
    EXPECT_EQ(messages, std::vector<std::string>{"Variant Name cannot be the same as Config Name"});

    // Several faults at once: validation goes on after the first and reports them in a fixed
    // order. A configuration name of one space counts as empty.
    GeneratedFileSettings bad;
    bad.m_masterClassName = "Config Data";
    bad.m_configName = " ";
    bad.m_nameSeparator = "";
    bad.m_variantName = "";
    EXPECT_FALSE(bad.IsValid(messages));
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Master Class Name cannot contain spaces", "Please set Output folder",
                                        "Config Name cannot be empty", "Name separator cannot be empty",
                                        "Variant Name cannot be empty"}));
    // The loader reduces the five messages to a single one, the same it gives when no settings are
    // assigned.
    OfflineConfigDataLoader loader;
    loader.fileSettings = std::make_shared<GeneratedFileSettings>(bad);
    EXPECT_FALSE(loader.IsValid(messages));
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid File settings"});
}

}  // namespace
