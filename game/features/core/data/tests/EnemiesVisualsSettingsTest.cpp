/*
 * Checks the enemy table with small lists built in the tests and with the shipped settings asset.
 * The hand-made cases register their templates with the shared AssetSystem instance under keys
 * starting with "Test", then load a table and ask it for templates.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/data/EnemiesVisualsSettings.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/log/DebugLog.h"

using namespace game;
using config::EnemyType;

namespace {

// An empty handle is enough where a test only asks whether a template exists and never
// instantiates it.
engine::Handle<engine::SceneObject> Nothing(engine::Scene&, engine::SceneObject*) {
    return {};
}

// A template whose object is named `name`.
engine::ObjectBuilder Named(const std::string& name) {
    // The name is captured by value because the builder runs later, at Instantiate.
    return [name](engine::Scene& scene, engine::SceneObject* parent) {
        return scene.CreateObject(name, parent);
    };
}

}  // namespace

TEST(EnemiesVisualsSettings, Hello) {
    EnemiesVisualsSettings table;
    engine::assets::AssetSystem::Instance().RegisterTemplate("TestGoblinTemplate", Nothing);
    table.Deserialize(
        {{"enemyVisualsSettings", {{{"enemyType", "Goblin"}, {"enemyTemplate", "TestGoblinTemplate"}}}}});
    EXPECT_TRUE(table.GetEnemyTemplate(EnemyType::Goblin));
    EXPECT_FALSE(table.GetEnemyTemplate(EnemyType::Slime));
}

TEST(EnemiesVisualsSettings, TheFirstEntryOfATypeGivesItsTemplateAndAKeyWithoutOneGivesNone) {
    auto& assets = engine::assets::AssetSystem::Instance();
    assets.RegisterTemplate("TestMageTemplate", Named("first"));
    assets.RegisterTemplate("TestOtherTemplate", Named("second"));
    EnemiesVisualsSettings table;
    table.Deserialize(
        {{"enemyVisualsSettings",
          {{{"enemyType", 642543}, {"enemyTemplate", "TestMageTemplate"}},  // Mage by its number
           {{"enemyType", "Mage"}, {"enemyTemplate", "TestOtherTemplate"}},
           {{"enemyType", "Slime"}, {"enemyTemplate", "NoSuchTemplate"}}}}});
    ASSERT_EQ(table.Entries().size(), 3u);
    // Two entries name Mage, one by number and one by name. The object's name shows which template
    // was chosen.
    auto mage = table.GetEnemyTemplate(EnemyType::Mage);
    ASSERT_TRUE(mage);
    engine::Scene scene;
    EXPECT_EQ(mage->Instantiate(scene)->Name(), "first");
    // Capturing starts after the Mage look-up, so the count below covers only the two Slime
    // requests. The second is answered from the cached failure and adds no message.
    engine::log::ScopedLogCapture log;
    EXPECT_FALSE(table.GetEnemyTemplate(EnemyType::Slime));
    EXPECT_FALSE(table.GetEnemyTemplate(EnemyType::Slime));
    EXPECT_EQ(log.Entries().size(), 1u);  // logged once
    EXPECT_TRUE(log.Contains(engine::log::LogType::Error, "NoSuchTemplate"));
}

TEST(EnemiesVisualsSettings, AnEntryThatNamesNoEnemyTypeFailsTheLoad) {
    // The four lists fail at different places: an unknown name, a number without an enumerator, a
    // missing "enemyType", and a value that is no list. The missing member is refused by the JSON
    // library's at(), with its own exception type, hence EXPECT_ANY_THROW.
    for (const nlohmann::json& list :
         {nlohmann::json{{{"enemyType", "Dragon"}, {"enemyTemplate", "X"}}},
          nlohmann::json{{{"enemyType", 12}, {"enemyTemplate", "X"}}},
          nlohmann::json{{{"enemyTemplate", "X"}}}, nlohmann::json("not a list")}) {
        SCOPED_TRACE(list.dump());
        EnemiesVisualsSettings table;
        EXPECT_ANY_THROW(table.Deserialize({{"enemyVisualsSettings", list}}));
    }
}

TEST(EnemiesVisualsSettings, TheShippedTableNamesOneTemplateForEveryEnemyType) {
    auto table = std::dynamic_pointer_cast<EnemiesVisualsSettings>(
        engine::assets::SettingsRegistry::Instance().Load("EnemiesVisualsSettings"));
    ASSERT_TRUE(table);
    std::set<EnemyType> types;
    for (const auto& entry : table->Entries()) {
        // insert reports false for a type already seen, which would mean a second entry that
        // GetEnemyTemplate never reaches.
        EXPECT_TRUE(types.insert(entry.EnemyType).second) << "twice: " << config::EnumName(entry.EnemyType);
        // Shipped keys follow one pattern: Goblin must name "GoblinEnemy".
        EXPECT_EQ(entry.EnemyTemplate, std::string(config::EnumName(entry.EnemyType)) + "Enemy");
    }
    // As no type occurs twice, this also fixes the number of entries at six; a new enemy type
    // needs a new entry and a new count.
    EXPECT_EQ(types.size(), 6u);
}
