// Enemies made by the shipped spawner from the shipped templates: spawning, walking, attacking,
// dying and their rewards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CombatWorld.h"
#include "config/generated/PerkType.h"
#include "engine/log/DebugLog.h"

using namespace game;
using namespace combattest;

namespace {

Roster OneEnemy(EnemyRow row, float cooldown = 0, int lane = 0) {
    Roster r;
    row.id = "enemy";
    r.enemies = {row};
    r.waves = {{0, "enemy", cooldown, lane}};
    return r;
}

}  // namespace

TEST(Enemy, Hello) {
    CombatWorld w(OneEnemy({"", EnemyType::Slime, 1, 20, 2, 1.5f, 0.7f}));
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& slime = *w.Enemies()[0];
    EXPECT_EQ(slime.Owner().Name(), "Slime");  // the shipped template of its type
    EXPECT_EQ(slime.EnemyClass(), EnemyClass::Jumping);
    EXPECT_EQ(slime.Health()->MaxHealth(), 20);
    EXPECT_EQ(slime._characterHealthDisplay->HealthText(), "20");
    EXPECT_TRUE(slime._animator->GetBool(Enemy::IsWalkingState));
}

TEST(EnemySpawner, EachEntryWaitsItsOwnDelayOfGameTimeAndAtLeastAFrame) {
    Roster r;
    r.enemies = {
        {"goblin", EnemyType::Goblin, 0}, {"mage", EnemyType::Mage, 0}, {"eye", EnemyType::Eyeball, 0}};
    r.waves = {{0, "goblin", 0, 0}, {0, "mage", 0.5f, 1}, {0, "eye", 1.0f, 2}};
    CombatWorld w(r);
    w.Start();
    EXPECT_TRUE(w.enemies->EnemiesInCombat().empty());  // ordered with the service, spawned later
    w.Frames(1);
    ASSERT_EQ(w.enemies->EnemiesInCombat().size(), 1u);  // delay 0: the frame after the wave starts
    w.Seconds(0.4f);
    EXPECT_EQ(w.enemies->EnemiesInCombat().size(), 1u);
    engine::Time::SetTimeScale(0);  // a pause holds every delay
    w.Frames(120);
    EXPECT_EQ(w.enemies->EnemiesInCombat().size(), 1u);
    engine::Time::SetTimeScale(1);
    w.Seconds(0.15f);
    EXPECT_EQ(w.enemies->EnemiesInCombat().size(), 2u);
    w.Seconds(0.5f);
    ASSERT_EQ(w.enemies->EnemiesInCombat().size(), 3u);

    // Each from its type's template, on the lane its row names.
    const char* names[] = {"Goblin", "Mage", "Eyeball"};
    auto spawned = w.Enemies();
    for (int lane = 0; lane < 3; ++lane) {
        SCOPED_TRACE(names[lane]);
        Enemy& e = *spawned[static_cast<std::size_t>(lane)];
        EXPECT_EQ(e.Owner().Name(), names[lane]);
        EXPECT_EQ(e.WorldSpawnPos(), lane);
        const engine::Vec3 node =
            w.Spawner()._enemiesPositions[static_cast<std::size_t>(lane)]->GetTransform().Position();
        EXPECT_FLOAT_EQ(e.GetTransform().Position().y, node.y);
        EXPECT_FLOAT_EQ(e.GetTransform().Position().x, node.x);  // speed 0 with a standing hero
        EXPECT_FLOAT_EQ(e.TargetX(), CombatWorld::kHeroX);
    }
}

TEST(EnemySpawner, ALaneOutsideTheLaneNodesIsLoggedAndTheNearestOneServes) {
    engine::log::ScopedLogCapture log;
    CombatWorld w(OneEnemy({"", EnemyType::Goblin, 0}, 0, 7));
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    const Enemy& e = *w.Enemies()[0];
    EXPECT_FLOAT_EQ(e.GetTransform().Position().y,
                    w.Spawner()._enemiesPositions.back()->GetTransform().Position().y);
    EXPECT_TRUE(log.Contains(engine::log::LogType::Error, "no lane 7"));
}

TEST(Enemy, StopsAtItsRangeAndAttacksFromTheNextFrameAtItsCadence) {
    // Range 1, from 5.45 units right of the hero, at 3 units a second.
    CombatWorld w(OneEnemy({"", EnemyType::Goblin, 3, 10, 4, 0.5f, 1.0f}));
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& goblin = *w.Enemies()[0];
    const int full = w.Hero().Health()->CurrentHealth();
    ASSERT_TRUE(w.loop.RunUntil([&] { return goblin.TargetReached(); }, 240));
    const float x = goblin.GetTransform().Position().x;
    EXPECT_LE(x - CombatWorld::kHeroX, 1.0f);
    EXPECT_GT(x - CombatWorld::kHeroX,
              1.0f - 3.0f / 60.0f - 1e-4f);  // it stopped in the first frame in range
    EXPECT_FALSE(goblin._animator->GetBool(Enemy::IsWalkingState));
    EXPECT_EQ(w.Hero().Health()->CurrentHealth(), full);  // no attack in the arrival frame

    w.Frames(1);
    EXPECT_EQ(w.Hero().Health()->CurrentHealth(), full - 4);
    EXPECT_TRUE(goblin._animator->IsTriggerSet(Enemy::AttackTrigger) || goblin._animator->PlayingCount() > 0);
    w.Frames(29);  // 0.5 s after the first attack: the second
    EXPECT_EQ(w.Hero().Health()->CurrentHealth(), full - 4);
    w.Frames(1);
    EXPECT_EQ(w.Hero().Health()->CurrentHealth(), full - 8);
    EXPECT_FLOAT_EQ(goblin.GetTransform().Position().x, x);  // it never walks again
}

TEST(Enemy, ClosesInFasterWhileTheHeroWalks) {
    struct Case {
        const char* what;
        bool heroWalking;
        float speed;
    };
    CombatWorld w(OneEnemy({"", EnemyType::Skeleton, 1, 10, 1, 1, 0.5f}), /*heroSpeed=*/2);
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& skeleton = *w.Enemies()[0];
    for (const Case& c :
         {Case{"walking hero", true, 3}, Case{"standing hero", false, 1}, Case{"walking again", true, 3}}) {
        SCOPED_TRACE(c.what);
        w.heroService->ChangeHeroSpeed(c.heroWalking);
        EXPECT_FLOAT_EQ(skeleton.CurrentSpeed(), c.speed);
        const float before = skeleton.GetTransform().Position().x;
        w.Frames(6);
        EXPECT_NEAR(before - skeleton.GetTransform().Position().x, c.speed * 0.1f, 1e-4f);
    }
}

TEST(Enemy, DeathIsAnimatedAndReportedBeforeDeadIsSetThenTheObjectGoesASecondLater) {
    Roster r = OneEnemy({"", EnemyType::Eyeball, 0, 10, 1, 1, 1, 3, 2});
    r.perks = {{"coins", config::PerkType::MoreCoinsOnKill}, {"xp", config::PerkType::MoreXpOnKill}};
    CombatWorld w(r);
    w.Start();
    w.perks->PerkSelected("coins");
    w.perks->PerkSelected("xp");
    ASSERT_TRUE(w.SpawnUntil(1));
    engine::Handle<Enemy> eye = w.Enemies()[0];

    struct Seen {
        bool dead, isDeadBool, dieTrigger;
        std::int64_t coins;
    };
    std::vector<Seen> seen;
    auto watch = w.enemies->EnemyDead.Add([&](const std::shared_ptr<IEnemy>& e) {
        seen.push_back({e->Dead(), eye->_animator->GetBool(Enemy::IsDeadState),
                        eye->_animator->IsTriggerSet(Enemy::DieTrigger), w.coins});
    });
    eye->Damage(4);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(eye->_characterHealthDisplay->_damageNumbersTexts[0]->GetText(), "-4");  // its own number
    EXPECT_EQ(eye->_characterHealthDisplay->HealthText(), "6");
    eye->Damage(6);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].dead);  // the service handles the kill before Dead is set
    EXPECT_TRUE(seen[0].isDeadBool);
    EXPECT_TRUE(seen[0].dieTrigger);
    EXPECT_EQ(seen[0].coins, 3 + 1);  // paid before the EnemyDead event, with the perk
    EXPECT_EQ(w.experience, 2 + 1);
    EXPECT_TRUE(eye->Dead());
    EXPECT_EQ(eye->_characterHealthDisplay->HealthText(), "0");

    w.Frames(58);
    EXPECT_TRUE(eye);
    eye->Damage(5);  // a hit within its last second changes nothing but the hurt
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(w.coins, 4);
    w.Frames(3);
    EXPECT_FALSE(eye);  // destroyed 1 s of game time after its death
}

TEST(Enemy, TwoKillingHitsInOneFrameAreReportedOnce) {
    CombatWorld w(OneEnemy({"", EnemyType::Goblin, 0, 5, 1, 1, 1, 7, 1}));
    w.Start();
    ASSERT_TRUE(w.SpawnUntil(1));
    Enemy& goblin = *w.Enemies()[0];
    int reports = 0;
    auto watch = w.enemies->EnemyDead.Add([&](const std::shared_ptr<IEnemy>&) { ++reports; });
    goblin.Damage(5);
    goblin.Damage(5);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(w.coins, 7);
    EXPECT_EQ(w.winRequests, 1);  // the only wave was cleared once
}
