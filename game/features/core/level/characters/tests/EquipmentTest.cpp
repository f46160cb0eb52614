// The hero's five weapons on the shipped hero: targeting, cooldowns, bursts, flights and hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "config/generated/PerkType.h"
#include "core/level/characters/JavelinHeroEquipment.h"
#include "core/level/characters/MagicWandHeroEquipment.h"
#include "core/level/characters/PoisonVialHeroEquipment.h"
#include "core/level/characters/ShurikenHeroEquipment.h"
#include "core/level/characters/SwordHeroEquipment.h"

using namespace game;
using namespace combattest;

namespace {

constexpr float kHeroX = CombatWorld::kHeroX;

// Enemies that stand where they are put (speed 0, the hero standing still) with plenty of health.
EnemyRow Dummy(int health = 100) {
    return {"dummy", EnemyType::Goblin, 0, health, 0, 100, 0.1f};
}

// One weapon row and `lanes.size()` dummies, one per given lane, spawned at once.
Roster Armed(WeaponRow weapon, const std::vector<int>& lanes, int health = 100) {
    Roster r;
    r.enemies = {Dummy(health)};
    for (int lane : lanes) r.waves.push_back({0, "dummy", 0, lane});
    r.weapons = {weapon};
    return r;
}

// Spawns the roster's dummies and puts them at the given x, in spawn order.
std::vector<engine::Handle<Enemy>> PlaceAll(CombatWorld& w, const std::vector<float>& xs) {
    EXPECT_TRUE(w.SpawnUntil(xs.size()));
    auto enemies = w.Enemies();
    for (std::size_t i = 0; i < xs.size() && i < enemies.size(); ++i) CombatWorld::Place(*enemies[i], xs[i]);
    return enemies;
}

int HealthOf(const engine::Handle<Enemy>& e) {
    return e ? e->Health()->CurrentHealth() : -1000;
}

int Shown(const HeroEquipment& weapon) {
    int n = 0;
    for (const auto& b : weapon.Bullets())
        n += b.HeroEquipmentBullet && b.HeroEquipmentBullet->IsShown() ? 1 : 0;
    return n;
}

}  // namespace

TEST(HeroEquipment, Hello) {
    // A level-1 wand (damage 3, a bolt flies 0.5 s) and a goblin in its range.
    CombatWorld w(Armed({EquipmentType::MagicWand, 1, 3, 1, 10, 2}, {0}));
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    EXPECT_TRUE(wand.EquipmentUnlocked());
    EXPECT_EQ(wand.Bullets().size(), 10u);  // pooled in advance
    auto goblin = PlaceAll(w, {kHeroX + 3})[0];
    w.Seconds(0.6f);
    EXPECT_EQ(HealthOf(goblin), 97);
}

TEST(HeroEquipment, ALockedWeaponWaitsForItsFirstLevelUp) {
    Roster r = Armed({EquipmentType::Sword, 0, 0, 0.5f, 10}, {0});
    r.weapons.push_back({EquipmentType::Sword, 1, 4, 0.5f, 10});
    CombatWorld w(r);
    w.Start();
    auto& sword = w.WeaponOf<SwordHeroEquipment>();
    auto goblin = PlaceAll(w, {kHeroX + 1})[0];
    w.Seconds(1);
    EXPECT_FALSE(sword.EquipmentUnlocked());
    EXPECT_EQ(HealthOf(goblin), 100);
    w.heroService->LevelUpEquipment(EquipmentType::MagicWand);  // another kind's level-up changes nothing
    EXPECT_FALSE(sword.EquipmentUnlocked());
    w.heroService->LevelUpEquipment(EquipmentType::Sword);
    EXPECT_TRUE(sword.EquipmentUnlocked());
    EXPECT_EQ(sword.CurrentSettings()->level, 1);
    w.Seconds(0.5f);
    EXPECT_EQ(HealthOf(goblin), 96);
}

TEST(HeroEquipment, EachWeaponHitsTheEnemiesItsQueryGives) {
    // A on lane 0 one unit right of where the weapon's range counts from, B on lane 1 two units
    // right, C on lane 2 six units right, D on lane 2 half a unit left; each weapon with range 4
    // shoots once.
    const std::vector<float> offsets = {1, 2, 6, -0.5f};
    struct Case {
        const char* what;
        WeaponRow row;
        std::set<int> hit;  // indexes of A..D
    };
    const std::vector<Case> cases = {
        {"wand: the first enemy in range", {EquipmentType::MagicWand, 1, 5, 10, 4, 4}, {0}},
        {"vial: the area around its target",
         {EquipmentType::PoisonVial, 1, 5, 10, 4, 4, 1, 0.1f, 1, 1.2f},
         {0, 1}},
        {"javelin: in range and from its lanes",
         {EquipmentType::Javelin, 1, 5, 10, 4, 0, 1, 0.1f, 1, 0, {1, 2}},
         {1, 3}},
        {"sword: everything in range, left of the hero too", {EquipmentType::Sword, 1, 5, 10, 4}, {0, 1, 3}},
        {"sword of range 2", {EquipmentType::Sword, 1, 5, 10, 2}, {0, 1, 3}},
        {"sword of range 0.9", {EquipmentType::Sword, 1, 5, 10, 0.9f}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombatWorld w(Armed(c.row, {0, 1, 2, 2}));
        w.Start();
        const float from = w.WeaponOf(c.row.type).GetTransform().Position().x;
        std::vector<float> xs;
        for (float offset : offsets) xs.push_back(from + offset);
        auto enemies = PlaceAll(w, xs);
        w.Seconds(1.2f);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("enemy " + std::string(1, static_cast<char>('A' + i)));
            EXPECT_EQ(HealthOf(enemies[static_cast<std::size_t>(i)]), c.hit.count(i) ? 95 : 100);
        }
    }
}

TEST(HeroEquipment, TheFirstShotComesAtOnceThenOneEveryCooldown) {
    // Slow bolts (10 s of flight), so every shot stays in the air to be counted.
    CombatWorld w(Armed({EquipmentType::MagicWand, 1, 1, 0.5f, 10, 0.1f}, {0}));
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    ASSERT_TRUE(w.SpawnUntil(1));
    EXPECT_EQ(wand.ActiveBulletCount(), 0);
    w.Frames(1);  // the target is found
    EXPECT_TRUE(wand.HasTarget());
    w.Frames(1);  // and shot at in the next frame
    EXPECT_EQ(wand.ActiveBulletCount(), 1);
    w.Frames(29);
    EXPECT_EQ(wand.ActiveBulletCount(), 1);
    w.Frames(1);
    EXPECT_EQ(wand.ActiveBulletCount(), 2);
    w.Seconds(1);
    EXPECT_EQ(wand.ActiveBulletCount(), 4);
}

TEST(HeroEquipment, ABurstFiresOneShotAtOnceAndTheRestTogetherOneDelayLater) {
    CombatWorld w(Armed({EquipmentType::MagicWand, 1, 1, 10, 10, 0.1f, 3, 0.1f}, {0}));
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    ASSERT_TRUE(w.SpawnUntil(1));
    w.Frames(2);
    EXPECT_EQ(wand.ActiveBulletCount(), 1);
    w.Frames(5);
    EXPECT_EQ(wand.ActiveBulletCount(), 1);
    w.Frames(2);  // 0.1 s after the first shot
    EXPECT_EQ(wand.ActiveBulletCount(), 3);
    w.Seconds(1);
    EXPECT_EQ(wand.ActiveBulletCount(), 3);
}

TEST(HeroEquipment, ArcsCurveUpForEvenAndDownForOddPoolEntries) {
    const engine::Vec3 a{0, 0, 0}, b{4, 3, 0};  // 5 units apart
    struct Case {
        float t;
        std::size_t index;
        float yOffset;  // from the straight line
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0.5f, 0, 1.0f}, Case{0.5f, 1, -1.0f}, Case{0.25f, 2, 0.75f},
                          Case{0.25f, 3, -0.75f}, Case{1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " index " << c.index);
        const engine::Vec3 p = ArcPoint(a, b, c.t, c.index);
        EXPECT_NEAR(p.x, 4 * c.t, 1e-5f);
        EXPECT_NEAR(p.y, 3 * c.t + c.yOffset, 1e-5f);
    }

    // Two bolts in flight: the second in the pool curves below the line, and both hit 0.5 s after
    // leaving with a bullet speed of 2.
    CombatWorld w(Armed({EquipmentType::MagicWand, 1, 1, 10, 10, 2, 2, 0}, {0}));
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    auto goblin = PlaceAll(w, {kHeroX + 4})[0];
    w.Frames(2);
    ASSERT_EQ(wand.ActiveBulletCount(), 1);
    w.Frames(1);  // the burst's second bolt follows within the frame (delay 0)
    ASSERT_EQ(wand.ActiveBulletCount(), 2);
    const auto& first = wand.Bullets()[0];
    const auto& second = wand.Bullets()[1];
    w.Frames(13);  // about the middle of the second bolt's flight (each flies 30 frames)
    auto lineY = [](const HeroEquipment::BulletData& bd) {
        return bd.StartPosition.y +
               (bd.TargetPosition.y - bd.StartPosition.y) * std::clamp(bd.Progress, 0.f, 1.f);
    };
    EXPECT_GT(first.HeroEquipmentBullet->GetTransform().Position().y, lineY(first) + 0.1f);
    EXPECT_LT(second.HeroEquipmentBullet->GetTransform().Position().y, lineY(second) - 0.1f);
    EXPECT_EQ(HealthOf(goblin), 100);
    w.Frames(15);  // 30 frames of flight: the first has hit
    EXPECT_EQ(HealthOf(goblin), 99);
    w.Frames(2);  // the second left from the burst routine, after the frame's updates
    EXPECT_EQ(HealthOf(goblin), 98);
    EXPECT_EQ(wand.ActiveBulletCount(), 0);
    EXPECT_EQ(Shown(wand), 0);
}

TEST(HeroEquipment, BoltsInTheAirWhenTheLastEnemyDiesVanishWithoutAHit) {
    CombatWorld w(Armed({EquipmentType::MagicWand, 1, 1, 10, 10, 0.5f}, {0}));
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    auto goblin = PlaceAll(w, {kHeroX + 3})[0];
    w.Frames(3);
    ASSERT_EQ(wand.ActiveBulletCount(), 1);
    goblin->Damage(100);
    w.Frames(1);
    EXPECT_EQ(wand.ActiveBulletCount(), 0);
    EXPECT_EQ(Shown(wand), 0);
    EXPECT_FALSE(wand.HasTarget());
}

TEST(HeroEquipment, ABurstsLaterShotWhoseTargetDiedIsDroppedAndNeverHangsInTheAir) {
    struct Case {
        const char* what;
        WeaponRow row;
    };
    const std::vector<Case> cases = {
        {"wand", {EquipmentType::MagicWand, 1, 1, 10, 10, 0.2f, 2, 0.2f}},
        {"javelin", {EquipmentType::Javelin, 1, 1, 10, 10, 0, 2, 0.2f}},
        {"sword", {EquipmentType::Sword, 1, 1, 10, 10, 0, 2, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombatWorld w(Armed(c.row, {0}));
        w.Start();
        auto goblin = PlaceAll(w, {kHeroX + 1})[0];
        HeroEquipment* weapon = nullptr;
        for (const auto& h : w.Hero()._heroEquipments) {
            if (h->EquipmentUnlocked()) weapon = h.Get();
        }
        ASSERT_NE(weapon, nullptr);
        w.Frames(2);
        ASSERT_EQ(weapon->ActiveBulletCount(), 1);  // the burst's first shot
        goblin->Damage(1000);                       // dies before the second leaves
        w.Seconds(1);
        EXPECT_EQ(weapon->ActiveBulletCount(), 0);
        EXPECT_EQ(Shown(*weapon), 0);
    }
}

TEST(HeroEquipment, ABurstsLaterShotRetargetsWhenAnotherEnemyIsLeft) {
    CombatWorld w(Armed({EquipmentType::MagicWand, 1, 1, 10, 10, 0.2f, 2, 0.2f}, {0, 1}));
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    auto enemies = PlaceAll(w, {kHeroX + 1, kHeroX + 3});
    w.Frames(2);
    ASSERT_EQ(wand.ActiveBulletCount(), 1);
    enemies[0]->Damage(1000);
    w.Seconds(0.25f);
    // The first bolt flies on (it will hit whatever the wand then aims at); the later one leaves
    // for the enemy that is left.
    ASSERT_EQ(wand.ActiveBulletCount(), 2);
    EXPECT_FLOAT_EQ(wand.Bullets()[0].TargetPosition.x, kHeroX + 1);
    EXPECT_FLOAT_EQ(wand.Bullets()[1].TargetPosition.x, kHeroX + 3);
    EXPECT_EQ(wand.TargetEnemy().get(), static_cast<IEnemy*>(enemies[1].Get()));
    w.Seconds(5);
    EXPECT_EQ(HealthOf(enemies[1]), 98);
}

TEST(JavelinHeroEquipment, EveryThrowHitsOnceBeforeItHidesWhateverTheFrameRate) {
    struct Case {
        float step;
        float cooldownToApplyDamage;
    };
    for (const Case& c : {Case{1.0f / 60, 0.34f}, Case{0.5f, 0.34f}, Case{1.0f / 60, 0.6f}, Case{0.25f, 0.6f},
                          Case{1.0f / 30, 0.45f}}) {
        SCOPED_TRACE(testing::Message()
                     << "frames of " << c.step << " s, hit after " << c.cooldownToApplyDamage);
        CombatWorld w(Armed({EquipmentType::Javelin, 1, 5, 100, 10, 0, 1, 0, 1, 0, {0}}, {0}), 0, c.step);
        auto& javelin = [&]() -> JavelinHeroEquipment& {
            w.Start();
            return w.WeaponOf<JavelinHeroEquipment>();
        }();
        javelin._cooldownToApplyDamage = c.cooldownToApplyDamage;
        auto goblin = PlaceAll(w, {kHeroX + 2})[0];
        // Whenever the thrown javelin is no longer shown, its hit has landed.
        bool thrown = false;
        for (float t = 0; t < 1; t += c.step) {
            w.Frames(1);
            thrown = thrown || javelin.Bullets()[0].Progress > 0;
            if (thrown && Shown(javelin) == 0) EXPECT_EQ(HealthOf(goblin), 95);
        }
        ASSERT_TRUE(thrown);
        EXPECT_EQ(HealthOf(goblin), 95);  // hit once
        EXPECT_EQ(Shown(javelin), 0);
        w.Seconds(2);
        EXPECT_EQ(HealthOf(goblin), 95);
    }
}

TEST(ShurikenHeroEquipment, TheHealPotionHealsEveryCooldownUntilTheHeroDies) {
    Roster r;
    r.heroHealth = 50;
    r.weapons = {{EquipmentType::HealPotion, 1, 4, 1.0f}};
    r.perks = {{"potion", config::PerkType::MoreDamageHealPotion}, {"all", config::PerkType::MoreDamageAll}};
    CombatWorld w(r);
    w.Start();
    w.perks->PerkSelected("potion");
    w.perks->PerkSelected("all");
    Hero& hero = w.Hero();
    auto& potion = w.WeaponOf<ShurikenHeroEquipment>();
    hero.Damage(30);
    w.Frames(2);  // no enemy needed: the first potion flies at once
    ASSERT_EQ(potion.ActiveBulletCount(), 1);
    w.Seconds(0.5f);
    EXPECT_EQ(hero.Health()->CurrentHealth(), 26);  // 20 + 4 + both perks
    EXPECT_EQ(potion.ActiveBulletCount(), 0);
    EXPECT_EQ(Shown(potion), 1);  // the view plays on until the next throw
    w.Seconds(2);
    EXPECT_EQ(hero.Health()->CurrentHealth(), 38);
    w.Seconds(3);
    EXPECT_EQ(hero.Health()->CurrentHealth(), 50);  // capped at full health, heal numbers still shown
    EXPECT_EQ(hero._characterHealthDisplay->_healNumberText->GetText(), "6");

    hero.Damage(1000);
    w.Seconds(3);
    EXPECT_FALSE(potion.HasTarget());
    EXPECT_EQ(potion.ActiveBulletCount(), 0);
}

TEST(PoisonVialHeroEquipment, TheVialBurstsWhereItWasAimed) {
    CombatWorld w(Armed({EquipmentType::PoisonVial, 1, 2, 10, 10, 2, 1, 0.1f, 0.8f, 1}, {0}));
    w.Start();
    auto& vial = w.WeaponOf<PoisonVialHeroEquipment>();
    EXPECT_EQ(vial.Bullets().size(), 2u);
    auto goblin = PlaceAll(w, {kHeroX + 3})[0];
    w.Frames(2);
    ASSERT_EQ(vial.ActiveBulletCount(), 1);
    EXPECT_FLOAT_EQ(vial.Bullets()[0].HeroEquipmentBullet->GetTransform().LocalScale().x, 0.8f);
    w.Seconds(0.55f);
    EXPECT_EQ(HealthOf(goblin), 98);
    ASSERT_TRUE(vial._poisonParticles->IsAlive());
    EXPECT_NEAR(vial._poisonParticles->GetTransform().Position().x, kHeroX + 3, 1e-4f);
    EXPECT_TRUE(vial._poisonArea->IsPlaying());
    EXPECT_FLOAT_EQ(vial._poisonArea->GetTransform().LocalScale().x, 2.f);  // twice the area's radius
}

TEST(HeroEquipment, DamageAddsTheWeaponsPerkAndTheAllWeaponsPerk) {
    Roster r = Armed({EquipmentType::Sword, 1, 3, 10, 10}, {0});
    r.perks = {{"sword", config::PerkType::MoreDamageSword},
               {"wand", config::PerkType::MoreDamageMagicWand},
               {"all", config::PerkType::MoreDamageAll}};
    CombatWorld w(r);
    w.Start();
    for (const char* perk : {"sword", "wand", "all", "all"}) w.perks->PerkSelected(perk);
    auto goblin = PlaceAll(w, {kHeroX + 1})[0];
    w.Seconds(0.5f);
    EXPECT_EQ(HealthOf(goblin), 100 - (3 + 1 + 2));
}

TEST(HeroEquipment, EachWeaponPlaysItsOwnLaunchAndHitSounds) {
    struct Case {
        WeaponRow row;
        const char* launch;
        const char* hit;
    };
    const std::vector<Case> cases = {
        {{EquipmentType::MagicWand, 1, 1, 10, 10, 20}, "wand_launch", "wand_hit"},
        {{EquipmentType::Javelin, 1, 1, 10, 10}, "javelin_launch", "javelin_hit"},
        {{EquipmentType::PoisonVial, 1, 1, 10, 10, 20, 1, 0, 1, 1}, "vial_launch", "vial_hit"},
        {{EquipmentType::Sword, 1, 1, 10, 10}, "sword_launch", "sword_hit"},
        {{EquipmentType::HealPotion, 1, 1, 10}, "potion_launch", "potion_heal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(config::EnumName(c.row.type));
        CombatWorld w(Armed(c.row, {0}));
        w.WithSound();
        w.Start();
        PlaceAll(w, {kHeroX + 1});
        std::set<std::string> heard;
        for (int i = 0; i < 60; ++i) {
            w.Frames(1);
            for (auto& name : w.PlayingClips()) heard.insert(name);
        }
        EXPECT_TRUE(heard.count(c.launch));
        EXPECT_TRUE(heard.count(c.hit));
    }
}

TEST(HeroEquipment, ProjectilesCarryTheIconOfTheWeaponsLevel) {
    Roster r;
    for (int level : {0, 1, 2}) r.weapons.push_back({EquipmentType::MagicWand, level});
    CombatWorld w(r);
    w.Start();
    auto& wand = w.WeaponOf<MagicWandHeroEquipment>();
    auto icon = [&](int level) {
        engine::render::SpritePtr sprite;
        w.config->EquipmentVisualsSettings().TryGetEquipmentSprite(EquipmentType::MagicWand, level, sprite);
        return sprite;
    };
    ASSERT_TRUE(icon(1));
    EXPECT_EQ(wand.CurrentLevelSprite(), icon(1));  // the level-1 icon while still locked
    w.heroService->LevelUpEquipment(EquipmentType::MagicWand);
    EXPECT_EQ(wand.CurrentLevelSprite(), icon(1));
    w.heroService->LevelUpEquipment(EquipmentType::MagicWand);
    EXPECT_EQ(wand.CurrentLevelSprite(), icon(2));
    EXPECT_NE(icon(2), icon(1));
}
