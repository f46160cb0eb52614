/*
 * Checks the run's settings assets as the registry delivers them, both from the shipped files and
 * from JSON written in the tests. Load fetches an asset by key and Create builds one from a JSON
 * value whose "class" member picks the type; the tests then cast to the expected class and read
 * through the getters. Together they pin the defaults, the limits the shipped values must keep,
 * the two forms of a reference and the refusal of bad entries.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/data/GameplaySettingsAssets.h"
#include "engine/assets/SettingsAsset.h"

using namespace game;

namespace {

// Takes the same path as a settings file, class look-up and Deserialize included, without needing
// a file.
std::shared_ptr<engine::assets::SettingsAsset> Create(const nlohmann::json& file) {
    return engine::assets::SettingsRegistry::Instance().Create(file);
}

}  // namespace

TEST(GameplaySettings, Hello) {
    auto setup = std::dynamic_pointer_cast<GameplaySetupScriptable>(
        engine::assets::SettingsRegistry::Instance().Load(GameplaySetupScriptable::Key));
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->Templates().CoreGameplayLevel, "CoreGameplayLevel");
    EXPECT_EQ(setup->Config()->GameSettings().InitialCoins(), 100);
}

TEST(GameplaySettings, FreshGameSettingsHoldOnlyTheFixedDefaults) {
    GameSettings settings;
    EXPECT_EQ(settings.InitialCoins(), 100);
    EXPECT_EQ(settings.BreakablePegCooldown(), 10);
    EXPECT_EQ(settings.BreakablePegNeededCollisions(), 0);
    EXPECT_EQ(settings.MaxBallsAmount(), 0);
    EXPECT_EQ(settings.HeroMovementSpeed(), 0.f);
    // Absent members keep their defaults.
    settings.Deserialize({{"maxBallsAmount", 7}});
    EXPECT_EQ(settings.MaxBallsAmount(), 7);
    EXPECT_EQ(settings.InitialCoins(), 100);
}

TEST(GameplaySettings, ShippedValuesAreUsable) {
    auto setup = std::dynamic_pointer_cast<GameplaySetupScriptable>(
        engine::assets::SettingsRegistry::Instance().Load(GameplaySetupScriptable::Key));
    ASSERT_TRUE(setup);
    // The reference stays valid because `setup` holds the configuration, which in turn holds these
    // settings.
    const GameSettings& s = setup->Config()->GameSettings();
    EXPECT_EQ(s.BreakablePegCooldown(), 10);
    EXPECT_GT(s.BreakablePegNeededCollisions(), 0);
    // Most checks here are ranges, so the values can be tuned without touching the test: this one
    // may move between 3 and 10.
    EXPECT_GE(s.BonusNeededCollisions(), 3);
    EXPECT_LE(s.BonusNeededCollisions(), 10);
    EXPECT_GT(s.HeroMovementSpeed(), 0.f);
    // The tolerance allows -70 to -50 degrees here and 50 to 70 below, so the lower limit stays
    // under the upper one.
    EXPECT_NEAR(s.SpawnMinRotation(), -60.f, 10.f);
    EXPECT_NEAR(s.SpawnMaxRotation(), 60.f, 10.f);
    EXPECT_GT(s.SpawnDirectionRotationSpeed(), 0.f);
    EXPECT_GT(s.InitialBallSpeed(), 0.f);
    EXPECT_GT(s.SpawnButtonCooldown(), 0.f);
    EXPECT_GT(s.MaxBallsAmount(), 0);
    // The balls made ready at the start must fit within the limit on balls in play.
    EXPECT_LE(s.SpawnerInitialBallsAmount(), s.MaxBallsAmount());
    EXPECT_TRUE(setup->Config()->OfflineConfigDataLoader().fileSettings);
    const GameplayTemplates& t = setup->Templates();
    EXPECT_EQ(t.GameplayCamera, GameplayTemplates::CameraTemplateKey);
    EXPECT_EQ(t.UIContainer, GameplayTemplates::UIContainerTemplateKey);
    EXPECT_EQ(t.CoreGameplayLevel, GameplayTemplates::LevelTemplateKey);
}

TEST(GameplaySettings, ReferencesAreKeysOrInlineAndMustFit) {
    // Both references are given inline, and the inner objects need no "class" because the member
    // being read fixes the type.
    auto inlineSetup = std::dynamic_pointer_cast<GameplaySetupScriptable>(
        Create({{"class", "GameplaySetupScriptable"},
                {"gameplayConfig", {{"gameSettings", {{"initialCoins", 5}}}}},
                {"gameplayTemplates", {{"gameplayTemplates", {{"coreGameplayLevel", "OtherLevel"}}}}}}));
    ASSERT_TRUE(inlineSetup);
    // The 5 replaces the default of 100, which shows that the value passed through two nested
    // levels.
    EXPECT_EQ(inlineSetup->Config()->GameSettings().InitialCoins(), 5);
    EXPECT_EQ(inlineSetup->Templates().CoreGameplayLevel, "OtherLevel");
    // The camera key is not in the inline object, so it keeps its default although its neighbour
    // was replaced.
    EXPECT_EQ(inlineSetup->Templates().GameplayCamera, "CoreGameplayCamera");

    // A key of another class, and a member of the wrong type.
    EXPECT_THROW(Create({{"class", "GameplaySetupScriptable"}, {"gameplayConfig", "GameSettings"}}),
                 std::runtime_error);
    // Text cannot be read into an integer field, so the load fails instead of keeping the default
    // of 100.
    EXPECT_ANY_THROW(Create({{"class", "GameSettings"}, {"initialCoins", "many"}}));
}

TEST(GameplaySettings, EquipmentVisualsNameAnIconForEveryKindAndLevel) {
    auto setup = std::dynamic_pointer_cast<GameplaySetupScriptable>(
        engine::assets::SettingsRegistry::Instance().Load(GameplaySetupScriptable::Key));
    ASSERT_TRUE(setup);
    const auto& entries = setup->Config()->EquipmentVisualsSettings().Entries();
    EXPECT_EQ(entries.size(), 50u);  // five kinds, levels 1 to 10
    for (const auto& e : entries) {
        EXPECT_NE(e.EquipmentType, game::config::EquipmentType::None);
        // Deserialize accepts any whole number as a level, so the lower bound of the shipped table
        // is pinned here.
        EXPECT_GE(e.Level, 1);
        EXPECT_FALSE(e.Sprite.empty());
    }
}

TEST(GameplaySettings, EquipmentVisualsReadKindsByNameOrStoredNumberAndRefuseBadEntries) {
    auto visuals = std::dynamic_pointer_cast<EquipmentVisualsSettings>(
        Create({{"class", "EquipmentVisualsSettings"},
                {"equipmentVisualsSettings",
                 {{{"equipmentType", "Sword"}, {"level", 2}, {"sprite", "a"}},
                  {{"equipmentType", 642543}, {"level", 1}, {"sprite", "b"}}}}}));
    ASSERT_TRUE(visuals);
    ASSERT_EQ(visuals->Entries().size(), 2u);
    // The number has a meaning only within its enum: 642543 is MagicWand here, but Mage among the
    // enemy types.
    EXPECT_EQ(visuals->Entries()[1].EquipmentType, game::config::EquipmentType::MagicWand);
    // An entry whose sprite is not in the catalogue is no icon (logged), like a missing entry.
    engine::render::SpritePtr sprite;
    // Level 2 has an entry, but its key "a" yields no sprite; level 3 has no entry at all. Callers
    // see the same result for both.
    EXPECT_FALSE(visuals->TryGetEquipmentSprite(game::config::EquipmentType::Sword, 2, sprite));
    EXPECT_FALSE(visuals->TryGetEquipmentSprite(game::config::EquipmentType::Sword, 3, sprite));
    EXPECT_FALSE(sprite);

    // `name` appears in the trace of a failing case, so the loop tells which entry was accepted.
    struct Case {
        const char* name;
        nlohmann::json entry;
    };
    // Each entry breaks one rule and keeps its other members valid, so a pass can be put down to
    // that rule. "None" is refused although it names an enumerator, because ReadType uses it to
    // mean unknown.
    for (const Case& c : {Case{"unknown kind", {{"equipmentType", "Bow"}, {"level", 1}, {"sprite", "a"}}},
                          Case{"unknown number", {{"equipmentType", 12}, {"level", 1}, {"sprite", "a"}}},
                          Case{"None", {{"equipmentType", "None"}, {"level", 1}, {"sprite", "a"}}},
                          Case{"no level", {{"equipmentType", "Sword"}, {"sprite", "a"}}},
                          Case{"fractional level", {{"equipmentType", "Sword"}, {"level", 1.5}, {"sprite", "a"}}},
                          Case{"no sprite", {{"equipmentType", "Sword"}, {"level", 1}}},
                          Case{"empty sprite", {{"equipmentType", "Sword"}, {"level", 1}, {"sprite", ""}}}}) {
        SCOPED_TRACE(c.name);
        // The inner braces wrap the entry in a list of one, so the load gets past the list check
        // and reaches the entry itself.
        nlohmann::json file = {{"class", "EquipmentVisualsSettings"}, {"equipmentVisualsSettings", {c.entry}}};
        // The exact type matters: the loader promises std::runtime_error for a bad entry, so its
        // own checks must catch these before the JSON library throws.
        EXPECT_THROW(Create(file), std::runtime_error);
    }
}
