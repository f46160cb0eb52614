/*
 * Runs the service over the shipped loader asset and over a configuration made in the test. The
 * variant that picks the shipped configuration is kept in the stored preferences, so the tests
 * steer or observe the choice through that store. Each new service stands for a new run.
 */
#include <gtest/gtest.h>

#include "config/ConfigService.h"
#include "engine/log/DebugLog.h"
#include "engine/prefs/StoredPreferences.h"
#include "game_configuration/api/OfflineVariantSelector.h"

using namespace game::config;
using engine::prefs::StoredPreferences;
using qmodules::game_configuration::OfflineVariantSelector;

namespace {

// Gives each test its own in-memory store; otherwise a variant drawn in one test would decide the
// next.
class ConfigServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { StoredPreferences::Install(StoredPreferences::InMemory()); }
    void TearDown() override { StoredPreferences::Install(nullptr); }
};

// How the gameplay controller gets its run's configuration.
TEST_F(ConfigServiceTest, Hello) {
    auto service = ConfigService::FromSettings();
    std::shared_ptr<const ConfigData> config = service->ConfigData();
    ASSERT_NE(config, nullptr);
    EXPECT_GT(config->Settings()->heroHealth, 0);
    EXPECT_EQ(service->ConfigData(), config);  // the same object for the whole run
}

TEST_F(ConfigServiceTest, TheFirstRunDrawsAVariantThatLaterRunsKeep) {
    engine::log::ScopedLogCapture log;
    auto first = ConfigService::FromSettings();
    const std::string variant = StoredPreferences::Instance().GetString(OfflineVariantSelector::VARIANT_KEY);
    // Nothing is stored beforehand, so either variant may be drawn; the runs below are compared
    // with whichever it was.
    ASSERT_TRUE(variant == "A" || variant == "B") << variant;
    for (int run = 0; run < 3; ++run) {
        auto next = ConfigService::FromSettings();
        EXPECT_NE(next->ConfigData(), first->ConfigData());  // every run reads its own object
        // The variants differ in this value, 100 for A and 120 for B, so equal health shows that
        // the same variant was read again.
        EXPECT_EQ(next->ConfigData()->Settings()->heroHealth, first->ConfigData()->Settings()->heroHealth);
        EXPECT_EQ(StoredPreferences::Instance().GetString(OfflineVariantSelector::VARIANT_KEY), variant);
    }
    EXPECT_FALSE(log.Contains(engine::log::LogType::Error, ""));
}

TEST_F(ConfigServiceTest, EnteringGameplayReadsTheStoredVariant) {
    for (const auto& [variant, health] : {std::pair{"A", 100}, std::pair{"B", 120}}) {
        // Both variants go through one store in turn, so the second pass also shows that a new
        // service follows the value stored at that moment.
        StoredPreferences::Instance().SetString(OfflineVariantSelector::VARIANT_KEY, variant);
        EXPECT_EQ(ConfigService::FromSettings()->ConfigData()->Settings()->heroHealth, health) << variant;
    }
}

TEST_F(ConfigServiceTest, ServesAConfigurationLoadedElsewhere) {
    auto config =
        qmodules::game_configuration::ReadConfigJson<ConfigData>(R"({"settings": [{"id": "main"}]})");
    ConfigService service(config);
    EXPECT_EQ(service.ConfigData(), config);
    // A null configuration is accepted without an exception and handed on as null.
    EXPECT_EQ(ConfigService(nullptr).ConfigData(), nullptr);
    // This key leads to no OfflineConfigDataLoader, so the factory throws and makes no service.
    EXPECT_THROW(ConfigService::FromSettings("GeneratedFileSettings"), std::runtime_error);
}

}  // namespace
