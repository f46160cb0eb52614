// The hero of the shipped level: its health from the configuration, its animations, and the
// movement trigger that stops it while enemies stand in front of it.
#include <gtest/gtest.h>

#include "CombatWorld.h"
#include "core/level/balls/PachinkoBall.h"
#include "core/level/characters/CharacterLayers.h"
#include "core/level/characters/HeroMovementController.h"
#include "engine/physics/Collider.h"

using namespace game;
using namespace combattest;

namespace {

// Two goblins that walk fast into the hero's trigger and stop just in front of the hero.
Roster TwoGoblins() {
    Roster r;
    r.enemies = {{"goblin", EnemyType::Goblin, 4, 10, 1, 1, 0.6f}};
    r.waves = {{0, "goblin", 0, 0}, {0, "goblin", 0.05f, 1}};
    return r;
}

bool Walking(CombatWorld& w) {
    return w.heroService->IsHeroMoving();
}

}  // namespace

TEST(Hero, Hello) {
    Roster roster;
    roster.heroHealth = 37;
    CombatWorld w(roster);
    w.Start();
    Hero& hero = w.Hero();
    ASSERT_TRUE(hero.Health());
    EXPECT_EQ(hero.Health()->MaxHealth(), 37);  // read from the configuration's settings row
    EXPECT_FALSE(hero.Dead());
    EXPECT_TRUE(hero._animator->GetBool(Hero::IsWalkingState));
    EXPECT_EQ(hero._heroEquipments.size(), 5u);
}

TEST(Hero, HurtAndWalkingAnimationsFollowWhatHappens) {
    CombatWorld w(Roster{});
    w.Start();
    Hero& hero = w.Hero();
    auto& animator = *hero._animator;

    hero.Damage(3);
    EXPECT_TRUE(animator.IsTriggerSet(Hero::HurtTrigger));
    EXPECT_TRUE(hero._spriteFlasher->RunningTween().IsActive());
    w.Frames(1);
    EXPECT_FALSE(animator.IsTriggerSet(Hero::HurtTrigger));  // consumed by the animator

    w.heroService->ChangeHeroSpeed(false);
    EXPECT_FALSE(animator.GetBool(Hero::IsWalkingState));
    w.heroService->ChangeHeroSpeed(true);
    EXPECT_TRUE(animator.GetBool(Hero::IsWalkingState));

    hero.Damage(1000);
    EXPECT_TRUE(hero.Dead());
    EXPECT_TRUE(animator.GetBool(Hero::IsDeadState));
    EXPECT_TRUE(animator.IsTriggerSet(Hero::DieTrigger));
    EXPECT_EQ(hero.LoseRequests(), 1);
}

TEST(HeroMovementController, TheHeroWalksOnlyWhileNoEnemyStandsInItsTrigger) {
    CombatWorld w(TwoGoblins());
    w.Start();
    auto& movement = *w.Hero()._heroMovementController;
    EXPECT_TRUE(Walking(w));
    ASSERT_TRUE(w.SpawnUntil(2));
    ASSERT_TRUE(w.loop.RunUntil([&] { return movement.EnemiesInMovementRange() == 2; }, 240));
    EXPECT_FALSE(Walking(w));
    EXPECT_FALSE(w.Hero()._animator->GetBool(Hero::IsWalkingState));

    auto goblins = w.Enemies();
    struct Step {
        const char* what;
        int kill;  // index into goblins
        bool walking;
    };
    for (const Step& s : {Step{"the first of two dies", 0, false}, Step{"the second dies", 1, true}}) {
        SCOPED_TRACE(s.what);
        goblins[static_cast<std::size_t>(s.kill)]->Damage(100);
        w.Frames(1);
        EXPECT_EQ(Walking(w), s.walking);
    }
    // Leaving the trigger is not watched, and the dead are gone: the hero walks on.
    w.Seconds(1.5f);
    EXPECT_TRUE(Walking(w));
    EXPECT_EQ(movement.EnemiesInMovementRange(), 0u);
}

TEST(HeroMovementController, AnEnemyWhoseDeathWasAnnouncedBeforeItEntersNeverHoldsTheHero) {
    Roster roster;
    roster.enemies = {{"goblin", EnemyType::Goblin, 0, 10, 1, 1, 0.6f}};  // it stands where it is put
    roster.waves = {{0, "goblin", 0, 0}};
    CombatWorld w(roster);
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& goblin = *w.Enemies()[0];
    goblin.Damage(100);
    ASSERT_TRUE(goblin.Dead());
    // The corpse lies in the trigger before its contact is delivered: the hero does not even pause.
    int changes = 0;
    auto watch = w.heroService->HeroMovementSpeedChanged.Add([&](bool) { ++changes; });
    CombatWorld::Place(goblin, CombatWorld::kHeroX + 0.6f);
    w.Frames(5);
    EXPECT_TRUE(Walking(w));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(w.Hero()._heroMovementController->EnemiesInMovementRange(), 0u);
}

TEST(HeroMovementController, AnEnemyWithTwoCollidersCountsOnce) {
    Roster roster;
    roster.enemies = {{"boss", EnemyType::GoblinBoss, 4, 50, 1, 1, 0.8f}};
    roster.waves = {{0, "boss", 0, 0}};
    CombatWorld w(roster);
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& boss = *w.Enemies()[0];
    ASSERT_EQ(boss.Owner().GetComponentsInChildren<engine::physics::Collider>().size(), 2u);
    ASSERT_TRUE(w.loop.RunUntil([&] { return boss.TargetReached(); }, 240));
    w.Frames(3);
    EXPECT_FALSE(Walking(w));
    EXPECT_EQ(w.Hero()._heroMovementController->EnemiesInMovementRange(), 1u);
    boss.Damage(100);
    w.Frames(1);
    EXPECT_TRUE(Walking(w));
}

TEST(HeroMovementController, BallsNeverMeetTheTrigger) {
    CombatWorld w(Roster{});
    w.Start();
    const int trigger = character_layers::kHeroMovementTrigger;
    EXPECT_FALSE(w.world.GetLayerCollision(trigger, PachinkoBall::kLayer));
    EXPECT_FALSE(w.world.GetLayerCollision(character_layers::kEnemies, PachinkoBall::kLayer));
    EXPECT_FALSE(w.world.GetLayerCollision(character_layers::kEnemies, character_layers::kEnemies));
    EXPECT_TRUE(w.world.GetLayerCollision(trigger, character_layers::kEnemies));
    // A ball dropped right through the trigger leaves the hero walking.
    auto& trig = w.Hero()._heroMovementController->Owner();
    ASSERT_TRUE(w.level->PachinkoBallSpawner()->TrySpawn(false, trig.GetTransform().Position()));
    w.Frames(10);
    EXPECT_TRUE(Walking(w));
}
