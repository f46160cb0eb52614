// What the fight shows and sounds like on the shipped characters: the hero lunges each time one of
// its weapons fires, and each kind of enemy plays its class's attack and dying sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "core/level/characters/MagicWandHeroEquipment.h"

using namespace game;
using namespace combattest;

namespace {

bool Playing(const CombatWorld& w, const SoundCollection& collection) {
    const auto names = w.PlayingClips();
    return std::any_of(collection.clips.begin(), collection.clips.end(), [&](const AudioClipPtr& clip) {
        return clip && std::find(names.begin(), names.end(), clip->Name()) != names.end();
    });
}

}  // namespace

// The wand fires at a dummy that never reaches the hero (so the hero is never hurt): every shot
// sets the hero's "Attack" trigger, whose lunge moves the hero's figure forward and back.
TEST(CombatCues, EveryShotOfAWeaponMakesTheHeroLunge) {
    Roster r;
    r.enemies = {{"dummy", EnemyType::Goblin, 0, 1000, 0, 100, 0.1f}};
    r.waves = {{0, "dummy", 0, 0}};
    r.weapons = {{EquipmentType::MagicWand, 1, 1, 1.0f, 10, 2}};
    CombatWorld w(r);
    w.Start();
    ASSERT_TRUE(w.WeaponOf<MagicWandHeroEquipment>().EquipmentUnlocked());
    auto figure = w.Hero().Owner().FindChild("Figure");
    ASSERT_TRUE(figure);
    const float rest = figure->GetTransform().LocalPosition().x;
    ASSERT_TRUE(w.SpawnUntil(1));
    CombatWorld::Place(*w.Enemies()[0], CombatWorld::kHeroX + 3);

    // Over 2.5 s with a cooldown of 1 s the wand fires three times: three lunges.
    int lunges = 0;
    bool lunging = false;  // counted once out, until back at rest
    for (int frame = 0; frame < 150; ++frame) {
        w.Frames(1);
        const float ahead = figure->GetTransform().LocalPosition().x - rest;
        if (!lunging && ahead > 0.05f) {
            ++lunges;
            lunging = true;
        } else if (ahead < 0.001f) {
            lunging = false;
        }
    }
    EXPECT_EQ(lunges, 3);
    EXPECT_EQ(w.Hero().Health()->CurrentHealth(), w.Hero().Health()->MaxHealth());
}

TEST(CombatCues, EachEnemyPlaysItsClasssAttackAndDyingSounds) {
    for (EnemyType type : {EnemyType::Goblin, EnemyType::Slime, EnemyType::Mage, EnemyType::Eyeball,
                           EnemyType::Skeleton, EnemyType::GoblinBoss}) {
        SCOPED_TRACE(std::string(config::EnumName(type)));
        Roster r;
        r.enemies = {{"enemy", type, 3, 10, 1, 0.5f, 1.0f}};
        r.waves = {{0, "enemy", 0, 0}};
        CombatWorld w(r);
        w.WithSound();
        w.Start();
        ASSERT_TRUE(w.SpawnUntil(1));
        engine::Handle<Enemy> enemy = w.Enemies()[0];
        const EnemySounds* sounds = nullptr;
        for (const auto& entry : AudioManager::Instance()->enemySounds) {
            if (entry.enemyClass == enemy->EnemyClass()) sounds = &entry;
        }
        ASSERT_NE(sounds, nullptr);
        ASSERT_FALSE(sounds->attackSound.clips.empty());
        ASSERT_FALSE(sounds->dyingSound.clips.empty());

        EXPECT_FALSE(Playing(w, sounds->attackSound));
        const int full = w.Hero().Health()->CurrentHealth();
        ASSERT_TRUE(w.loop.RunUntil([&] { return w.Hero().Health()->CurrentHealth() < full; }, 300));
        EXPECT_TRUE(Playing(w, sounds->attackSound));  // in the frame of the first blow

        EXPECT_FALSE(Playing(w, sounds->dyingSound));
        enemy->Damage(10);
        EXPECT_TRUE(Playing(w, sounds->dyingSound));
    }
}
