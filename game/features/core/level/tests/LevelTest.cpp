// The level template and its Init: what the board holds and how it is named, the order of
// initialisation, switching layouts, the backdrop rotation, the scrolling layers and the mover,
// and balls launched into each shipped layout reaching the bucket row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "LevelWorld.h"
#include "core/level/BoardLayout.h"
#include "core/level/EquipmentIcons.h"
#include "core/level/PachinkoHorizontalMover.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"

namespace game {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Vec2;
using leveltest::LevelWorld;

// Follows a path of names separated by slashes, one FindChild per name, and gives null as soon as
// a name is not found. For "Board/BoardFrame" the first round looks up "Board" and sets start to
// 6; the second finds no further slash, looks up "BoardFrame" and stops.
SceneObject* Child(SceneObject& parent, const std::string& path) {
    SceneObject* o = &parent;
    std::size_t start = 0;
    // A start equal to the length is still valid for substr, which throws only beyond it. This
    // happens when a path ends in a slash.
    while (o && start <= path.size()) {
        std::size_t end = path.find('/', start);
        o = o->FindChild(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return o;
}

TEST(Level, Hello) {
    LevelWorld w;
    CoreGameplayLevel& level = w.Start();  // what the gameplay controller does, after the camera's Init
    EXPECT_EQ(level.ShownPachinkoLevel(), 1);
    // Counted before the first launch, so the pool still has the size it was given at the start.
    EXPECT_EQ(w.Spawner().BallPool().size(),
              static_cast<std::size_t>(w.Settings().SpawnerInitialBallsAmount()));
    EXPECT_TRUE(w.Spawner().TrySpawn(true, {}));
    level.ChangePachinkoLevel();  // the settings popup's layout button
    EXPECT_EQ(level.ShownPachinkoLevel(), 2);
}

TEST(Level, TemplateHoldsTheBoardAndTheCombatAreaUnderTheirNames) {
    LevelWorld w;
    CoreGameplayLevel& level = w.Instantiate();
    SceneObject& root = level.Owner();
    EXPECT_EQ(root.Name(), "CoreGameplayLevel");
    ASSERT_TRUE(level.PachinkoBallSpawner());
    EXPECT_EQ(level.PachinkoBallSpawner()->Owner().Name(), "PachinkoBallSpawner");
    EXPECT_NE(Child(root, "Board/PachinkoBallSpawner/LaunchArrow"), nullptr);
    EXPECT_NE(Child(root, "Board/BoardFrame"), nullptr);

    // Three layouts, each with its bonus counter (solid), gates (triggers) and breakable pegs (solid).
    const Handle<PachinkoBonusManager>* managers[] = {&level._pachinkoBonusManagerLevel1,
                                                      &level._pachinkoBonusManagerLevel2,
                                                      &level._pachinkoBonusManagerLevel3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("layout " + std::to_string(i + 1));
        // The array holds pointers to the level's handles, so Get is called through the pointer
        // and its result is then dereferenced.
        const PachinkoBonusManager& m = *managers[i]->Get();
        EXPECT_EQ(m.Owner().Name(), "PachinkoLevel" + std::to_string(i + 1));
        ASSERT_TRUE(m._pachinkoBonusCounter);
        EXPECT_EQ(m._pachinkoBonusCounter->Owner().Name(), "PachinkoBonusCounter");
        EXPECT_FALSE(m._pachinkoBonusCounter->_collider->IsTrigger());
        EXPECT_FALSE(m._multipliers.empty());
        for (const auto& gate : m._multipliers) {
            // Triggers let a ball pass through while still reporting it; the counter and the
            // breakable pegs are solid because balls have to bounce off them.
            EXPECT_TRUE(gate->_collider->IsTrigger());
            EXPECT_EQ(gate->Owner().Name(), "MultiplierGate_x" + std::to_string(gate->_initialMultiplier));
        }
        EXPECT_FALSE(m._pachinkoBonusBreakables.empty());
        for (const auto& peg : m._pachinkoBonusBreakables) {
            EXPECT_FALSE(peg->_collider->IsTrigger());
            EXPECT_EQ(peg->Owner().Name(), "BreakablePeg");
        }
        auto* pegs = Child(m.Owner(), "Pegs");
        ASSERT_NE(pegs, nullptr);
        EXPECT_GE(pegs->Children().size(), 50u);
        for (const auto& peg : pegs->Children()) EXPECT_EQ(peg->Name(), "Peg");
    }
    EXPECT_EQ(level.ShownPachinkoLevel(), 1);  // the others wait hidden

    // One row of five buckets, shared by every layout: triggers, left to right, one per equipment.
    const auto& buckets = level._pachinkoEquipmentController->_equipments;
    ASSERT_EQ(buckets.size(), 5u);
    std::set<config::EquipmentType> kinds;
    // A start far to the left lets the first bucket pass. After that each x must be greater than
    // the one before, which also rules out two buckets in the same place.
    float lastX = -100;
    for (const auto& bucket : buckets) {
        EXPECT_TRUE(bucket->_collider->IsTrigger());
        EXPECT_EQ(bucket->Owner().Name(), "Bucket_" + std::string(config::EnumName(bucket->EquipmentType())));
        EXPECT_GT(bucket->GetTransform().Position().x, lastX);
        lastX = bucket->GetTransform().Position().x;
        kinds.insert(bucket->EquipmentType());
    }
    // Five different kinds among five buckets means that none appears twice, and the next check
    // makes sure None is not one of them.
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(kinds.count(config::EquipmentType::None), 0u);

    // The combat area: the hero on the left above the board, enemy lanes at the right edge.
    ASSERT_TRUE(level.Hero());
    auto heroAt = level.Hero()->GetTransform().Position();
    EXPECT_LT(heroAt.x, -1.5f);
    EXPECT_GT(heroAt.y, LoadBoardSpec().bounds.top);
    ASSERT_TRUE(level.EnemySpawner());
    ASSERT_EQ(level.EnemySpawner()->_enemiesPositions.size(), 3u);
    // With a half height of 6.5 and a 9:19.5 frame, the half width is 6.5 * 9 / 19.5 = 3.0, so
    // lanes beyond x 3.0 lie just outside a centred camera's view.
    for (const auto& lane : level.EnemySpawner()->_enemiesPositions) {
        EXPECT_GT(lane->GetTransform().Position().x, 3.0f);
        EXPECT_NEAR(lane->GetTransform().Position().y, heroAt.y, 0.5f);
    }
    ASSERT_TRUE(level.BossIntroBanner());
    EXPECT_FALSE(level.BossIntroBanner()->ActiveSelf());
    EXPECT_EQ(level._scrollingBackgrounds.size(), 12u);  // four scrolling layers of each backdrop
}

TEST(Level, InitPreparesEveryPartWhicheverLayoutIsShown) {
    LevelWorld w;
    CoreGameplayLevel& level = w.Start();
    const GameSettings& s = w.Settings();
    EXPECT_EQ(w.Spawner().GetTransform().Position().y, s.SpawnYPosition());
    EXPECT_EQ(w.Spawner().MaxBallsAmount(), s.MaxBallsAmount());
    // The two hidden layouts are held to the same numbers as the shown one, because a later switch
    // can bring either of them up.
    for (const auto* manager : {&level._pachinkoBonusManagerLevel1, &level._pachinkoBonusManagerLevel2,
                                &level._pachinkoBonusManagerLevel3}) {
        const PachinkoBonusManager& m = **manager;
        EXPECT_EQ(m._pachinkoBonusCounter->NeededCollisions(), s.BonusNeededCollisions());
        EXPECT_EQ(m._pachinkoBonusCounter->CurrentRewardCoins(), s.BonusCoinsReward());
        EXPECT_EQ(m._pachinkoBonusCounter->BallSpawner(), level.PachinkoBallSpawner());
        for (const auto& peg : m._pachinkoBonusBreakables) {
            EXPECT_EQ(peg->NeededCollisions(), s.BreakablePegNeededCollisions());
            EXPECT_EQ(peg->AppearCooldown(), static_cast<float>(s.BreakablePegCooldown()));
        }
        for (const auto& gate : m._multipliers) {
            // With no multiplier perk chosen, a gate still has the value its name and template
            // give it.
            EXPECT_EQ(gate->CurrentMultiplier(), gate->_initialMultiplier);
            EXPECT_EQ(gate->BallSpawner(), level.PachinkoBallSpawner());
        }
    }
    const auto& buckets = level._pachinkoEquipmentController->_equipments;
    // A bucket's index is its place in the controller's list, which the template test shows to run
    // from left to right.
    for (std::size_t i = 0; i < buckets.size(); ++i) EXPECT_EQ(buckets[i]->Index(), static_cast<int>(i));
    EXPECT_EQ(level._pachinkoEquipmentController->BallSpawner(), level.PachinkoBallSpawner());
    EXPECT_TRUE(level.EnemySpawner()->IsInitialised());
    // No backdrop number has been stored in this world, and a missing one counts as 1.
    EXPECT_EQ(level._combatAreaBackgroundController->Shown(), 1);
}

// After Init the template shows every count of every layout, shown or not, and each bucket's level
// with the level-1 icon of its kind.
TEST(Level, InitWritesEveryNumberTheBoardShows) {
    LevelWorld w({.configData = LevelWorld::ShippedConfigData()});
    CoreGameplayLevel& level = w.Start();
    const GameSettings& s = w.Settings();
    for (int layout = 1; layout <= 3; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        const PachinkoBonusManager& m = w.Layout(layout);
        // The texts are read straight from the objects, so no frame has to be drawn and hidden
        // layouts can be checked too.
        for (const auto& peg : m._pachinkoBonusBreakables)
            EXPECT_EQ(peg->_neededCollisionsText->GetText(),
                      std::to_string(s.BreakablePegNeededCollisions()));
        for (const auto& gate : m._multipliers)
            EXPECT_EQ(gate->_multiplierText->GetText(), "x" + std::to_string(gate->_initialMultiplier));
        EXPECT_EQ(m._pachinkoBonusCounter->_rewardText->GetText(), std::to_string(s.BonusCoinsReward()));
        EXPECT_FLOAT_EQ(m._pachinkoBonusCounter->_fillImage->GetFillAmount(), 0);
    }
    for (const auto& bucket : level._pachinkoEquipmentController->_equipments) {
        SCOPED_TRACE(bucket->Owner().Name());
        auto settings = w.heroService->GetCurrentEquipmentSettings(bucket->EquipmentType());
        // The level is read through this pointer below, so a missing setting has to end the test
        // here.
        ASSERT_TRUE(settings);
        EXPECT_EQ(bucket->_levelText->GetText(), "Lv " + std::to_string(settings->level));
        EXPECT_FLOAT_EQ(bucket->_fillImage->GetFillAmount(), 0);
        // The icon is always the one for level 1 at this point. The comparison is between sprite
        // pointers, so it relies on Icon giving the same sprite for the same kind and level.
        EXPECT_EQ(bucket->_iconRenderer->GetSprite(), equipment_icons::Icon(bucket->EquipmentType(), 1));
        // All particles of the burst are alive right after Init, as this test runs no frame that
        // could age them.
        EXPECT_EQ(bucket->_levelUpParticles->AliveCount(), bucket->_levelUpParticles->Settings().count);
    }
}

TEST(Level, ChangingTheLayoutCyclesThroughTheThree) {
    LevelWorld w;
    CoreGameplayLevel& level = w.Start();
    std::vector<int> seen;
    // Four switches from layout 1 cover the wrap from 3 back to 1 and one step beyond it.
    for (int i = 0; i < 4; ++i) {
        level.ChangePachinkoLevel();
        seen.push_back(level.ShownPachinkoLevel());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
    // Exactly one layout is shown at any time, and a shown layout's pegs collide.
    w.loop.RunFrames(1);
    EXPECT_TRUE(level._pachinkoLevel2->ActiveSelf());
    EXPECT_FALSE(level._pachinkoLevel1->ActiveSelf());
    EXPECT_FALSE(level._pachinkoLevel3->ActiveSelf());
    // One peg speaks for its layout. Colliders must come and go with the active state, since the
    // layouts occupy the same board and a hidden peg that stayed attached would deflect balls in
    // mid-air.
    auto* peg = Child(*level._pachinkoLevel2, "Pegs")->Children().front().get();
    EXPECT_TRUE(peg->GetComponent<engine::physics::CircleCollider>()->IsAttached());
    auto* hiddenPeg = Child(*level._pachinkoLevel1, "Pegs")->Children().front().get();
    EXPECT_FALSE(hiddenPeg->GetComponent<engine::physics::CircleCollider>()->IsAttached());

    level._pachinkoLevel2->SetActive(false);  // none shown: the switch does nothing
    level.ChangePachinkoLevel();
    // Zero is the answer when no layout is active, so it also proves that the switch did not bring
    // one back.
    EXPECT_EQ(level.ShownPachinkoLevel(), 0);
}

TEST(Level, BackdropRotatesThroughTheStoredPreference) {
    // One row of the table: the number stored before the run, the backdrop the chooser reports,
    // and the number stored afterwards for the next run. An empty optional means that the key does
    // not exist.
    struct Case {
        std::optional<int> stored;
        int shown;  // 0: the template's own, which is backdrop 1 with board picture 1
        std::optional<int> storedAfter;
    };
    // A value outside 1 to 3 changes nothing and is not corrected.
    for (Case c : {Case{std::nullopt, 1, 2}, Case{1, 1, 2}, Case{2, 2, 3}, Case{3, 3, 1}, Case{0, 0, 0},
                   Case{4, 0, 4}, Case{-7, 0, -7}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        // Each case gets its own world, and the number is stored before Start because the chooser
        // reads it during Init.
        LevelWorld w;
        if (c.stored) w.prefs->SetInt("BackgroundNum", *c.stored);
        CoreGameplayLevel& level = w.Start();  // the chooser's Init runs as the level's sixth step
        CombatAreaBackgroundController& chooser = *level._combatAreaBackgroundController;
        EXPECT_EQ(chooser.Shown(), c.shown);
        // The chooser reports 0 when it has changed nothing, yet a backdrop is still visible. With
        // 4 stored, shown is 0 and visible becomes 1, so the first backdrop must be active and the
        // board must carry sprites[0].
        const int visible = c.shown == 0 ? 1 : c.shown;
        SceneObject* backdrops[] = {chooser._background1.Get(), chooser._background2.Get(),
                                    chooser._background3.Get()};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(backdrops[i]->ActiveSelf(), i + 1 == visible) << "backdrop " << i + 1;
        const engine::render::SpritePtr* sprites[] = {&chooser._pachinkoBackgroundSprite1,
                                                      &chooser._pachinkoBackgroundSprite2,
                                                      &chooser._pachinkoBackgroundSprite3};
        EXPECT_EQ(chooser._pachinkoBackgroundRenderer->GetSprite(), *sprites[visible - 1]);
        // For the case without a stored number this also checks that the run created the key, with
        // 2 in it.
        ASSERT_EQ(w.prefs->HasKey("BackgroundNum"), c.storedAfter.has_value());
        if (c.storedAfter) EXPECT_EQ(w.prefs->GetInt("BackgroundNum"), *c.storedAfter);
    }
}

TEST(Level, FirstRunsOnANewInstallationRotateTheBackdrop) {
    auto prefs = engine::prefs::StoredPreferences::InMemory();
    std::vector<int> shown;
    for (int run = 0; run < 4; ++run) {
        LevelWorld w;
        // A world comes with its own preferences. The shared ones replace them both in the world
        // and as the installed instance, and this must happen before Start, or every run would
        // begin without a stored number.
        w.prefs = prefs;
        engine::prefs::StoredPreferences::Install(prefs);
        shown.push_back(w.Start()._combatAreaBackgroundController->Shown());
    }
    // The first run finds nothing and shows 1, each run stores the next number, and the fourth is
    // back at 1 after 3 has wrapped.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
}

TEST(Level, ScrollingLayersMoveOnlyWhileTheHeroWalks) {
    LevelWorld w;
    CoreGameplayLevel& level = w.Start();
    w.loop.RunFrames(1);  // start hooks: the layers take their renderers' offsets
    auto& layer = *level._scrollingBackgrounds.front();  // a layer of the shown backdrop
    // The same sum that ChangeMovementSpeed forms: the layer's own speed plus the hero's speed
    // times the layer's multiplier.
    const float speed =
        layer._scrollSpeed + w.Settings().HeroMovementSpeed() * layer._heroMovementSpeedMultiplier;
    EXPECT_TRUE(layer.IsMoving());
    EXPECT_FLOAT_EQ(layer.CurrentScrollSpeed(), speed);
    float x0 = layer.Offset().x;
    w.loop.RunFrames(60);
    // Sixty frames make one second of game time, so the offset grows by the speed itself. The
    // tolerance takes up the rounding of sixty small additions.
    EXPECT_NEAR(layer.Offset().x - x0, speed, 1e-3);
    // OnUpdate writes its own offset to the renderer, so the two can be compared exactly.
    EXPECT_EQ(layer.Owner().GetComponent<engine::render::SpriteRenderer>()->GetTextureOffset(),
              layer.Offset());

    w.heroService->ChangeHeroSpeed(false);  // an enemy stops the hero
    // Read after the stop and compared without tolerance below, because OnUpdate returns before it
    // touches the offset while the hero stands.
    float stopped = layer.Offset().x;
    w.loop.RunFrames(30);
    EXPECT_EQ(layer.Offset().x, stopped);
    w.heroService->ChangeHeroSpeed(true);
    w.loop.RunFrames(30);
    // The offset goes on from where it stopped and does not start again from zero.
    EXPECT_GT(layer.Offset().x, stopped);
    // Only x is advanced; y stays as OnStart read it from the renderer.
    EXPECT_EQ(layer.Offset().y, 0.0f);
}

TEST(Level, ALayerWithTheDefaultsAndAHeroAtTheThreshold) {
    engine::testkit::TestLoop loop;
    auto prefs = engine::prefs::StoredPreferences::InMemory();
    GameSettings settings;
    // A double holds every float exactly, so passing through JSON does not move the value off the
    // threshold.
    settings.Deserialize({{"heroMovementSpeed", 0.01f}});
    GameplayConfigScriptable config;
    config.SetGameSettings(std::make_shared<GameSettings>(settings));
    // The service gets null for two of its dependencies, as the hero's speed is all that this test
    // needs from it.
    auto hero = std::make_shared<HeroService>(nullptr, config, nullptr,
                                              qmodules::value_logger::Logger::GetLogger<HeroService>(false));
    auto object = loop.GetScene().CreateObject("Layer");
    // The renderer is added ahead of the layer, whose OnStart looks it up on the same object.
    object->AddComponent<engine::render::SpriteRenderer>();
    auto layer = object->AddComponent<ScrollingBackground>();
    layer->Init(hero);
    EXPECT_FALSE(layer->IsMoving());  // exactly 0.01 does not count as walking
    loop.RunFrames(30);
    EXPECT_EQ(layer->Offset().x, 0.0f);
    // The event carries its own flag and the handler takes it as it is, without the threshold that
    // Init applies. The same hero speed of 0.01 therefore leaves the layer still after Init but
    // moves it after this switch.
    hero->ChangeHeroSpeed(false);
    hero->ChangeHeroSpeed(true);
    EXPECT_TRUE(layer->IsMoving());
    // The base speed of 0.06 plus a tenth of the hero's 0.01 gives 0.061.
    EXPECT_FLOAT_EQ(layer->CurrentScrollSpeed(), 0.06f + 0.1f * 0.01f);
    loop.GetScene().Destroy(object);
    // The frame gives the destruction time to be carried out, so OnDestroy has run before the
    // handlers are counted. A handler left behind would call into a layer that no longer exists.
    loop.RunFrames(1);
    EXPECT_EQ(hero->HeroMovementSpeedChanged.Count(), 0u);  // unsubscribed at destruction
}

TEST(Level, MoverSweepsToItsDistanceAndBack) {
    // The coarse step of 0.05 s makes 20 frames a second, so the turning points fall on whole
    // frames.
    engine::testkit::TestLoop loop(0.05f);
    auto node = loop.GetScene().CreateObject("Gate");
    node->GetTransform().SetLocalPosition({1, 2, 0});
    auto mover = node->AddComponent<PachinkoHorizontalMover>();
    mover->_movedNode = node;
    // A negative distance sweeps to the left: from x 1 to x -1 at one unit a second, which takes 2
    // s each way.
    mover->_distance = -2;
    mover->_speed = 1;
    std::map<int, float> xAt;
    for (int frame = 1; frame <= 80; ++frame) {
        loop.RunFrames(1);
        // Every frame is recorded, so the positions can be checked afterwards in any order, while
        // y must hold still throughout.
        xAt[frame] = node->GetTransform().LocalPosition().x;
        EXPECT_EQ(node->GetTransform().LocalPosition().y, 2.0f);
    }
    // Frames of 0.05 s; the first frame's start hook reads the start before the first move.
    EXPECT_NEAR(xAt[40], -1.0f, 1e-3);  // 2 s: two units left
    EXPECT_NEAR(xAt[20], 0.0f, 1e-3);   // halfway
    EXPECT_NEAR(xAt[80], 1.0f, 1e-3);   // 4 s: back at the start
    // PingPong rises from 0 to 1 and falls back over a period of 2. On the way down 1.25 gives 2 -
    // 1.25 = 0.75, and 2.5 is 0.5 into the next period.
    EXPECT_FLOAT_EQ(PachinkoHorizontalMover::PingPong(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(PachinkoHorizontalMover::PingPong(1.25f), 0.75f);
    EXPECT_FLOAT_EQ(PachinkoHorizontalMover::PingPong(2.5f), 0.5f);
}

TEST(Level, DestroyingTheLevelRemovesEverythingItMade) {
    LevelWorld w;
    // Counted before the level exists, so the final comparison covers whatever the level made,
    // pooled balls included.
    const std::size_t before = w.loop.GetScene().ObjectCount();
    CoreGameplayLevel& level = w.Start();
    // Some balls are in play when the level goes, so its removal is tested in the middle of a run.
    for (int i = 0; i < 5; ++i) w.Spawner().TrySpawn(false, {0, 0, 0});
    w.loop.RunFrames(10);
    // The pegs of the three layouts alone come to 200 or more; this makes sure that there was a
    // full level to remove.
    EXPECT_GT(w.loop.GetScene().ObjectCount(), before + 300);
    w.loop.GetScene().Destroy(&level.Owner());
    w.loop.RunFrames(2);
    EXPECT_EQ(w.loop.GetScene().ObjectCount(), before);
    // The scrolling layers subscribe to this event, and the service outlives them, so no handler
    // may remain.
    EXPECT_EQ(w.heroService->HeroMovementSpeedChanged.Count(), 0u);
}

// Balls through each shipped layout, launched from the swinging arrow as a player would; the buckets
// take them back to the pool, so a ball counts as arrived where it was last seen before it vanished.
TEST(Level, BallsLaunchedIntoEveryLayoutReachTheBucketRowAndSpread) {
    for (int layout = 1; layout <= 3; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        // A new world for each layout keeps balls, ids and perks from carrying over.
        LevelWorld w;
        CoreGameplayLevel& level = w.Start();
        while (level.ShownPachinkoLevel() != layout) level.ChangePachinkoLevel();
        const BoardSpec board = LoadBoardSpec();
        auto& spawner = w.Spawner();
        // Holds only the balls launched by this test that are still on their way. Balls released
        // by gates or other bonus parts never get an entry.
        std::map<int, double> launchedAt;  // ball id -> game time
        std::map<int, int> perBucket;
        std::map<int, Vec2> lastSeen;  // ball id -> position, while shown
        int launched = 0, arrived = 0;
        const int total = 40;
        double slowest = 0;
        // Launches at uneven times past the arrow's pause, so they leave at angles across its swing.
        int nextLaunch = 0;
        // The limit is 3600 frames, or 60 s of game time. The 40 launches take about 2000 frames,
        // which leaves the last balls ample time to land; the loop ends early once all have
        // arrived.
        for (int frame = 0; frame < 60 * 60 && arrived < total; ++frame) {
            if (launched < total && frame >= nextLaunch) {
                // The gap runs from 30 to 70 frames: 30 after the first launch, then 30 + 37 = 67,
                // then 30 + 74 % 41 = 63. It is set before the attempt, so a refused launch also
                // waits before the next try.
                nextLaunch = frame + 30 + (launched * 37) % 41;
                Handle<engine::physics::Collider> collider;
                // TrySpawn hands back the new ball's collider, which leads to the PachinkoBall and
                // its id.
                if (spawner.TrySpawn(true, {}, collider)) {
                    launchedAt[collider->GetComponent<PachinkoBall>()->BallId()] = engine::Time::GameTime();
                    ++launched;
                }
            }
            w.loop.RunFrames(1);
            // The pool is scanned after every frame and before the next launch, so an arrival is
            // booked before this test can send the same pooled ball out again.
            for (const auto& ball : spawner.BallPool()) {
                if (ball->Owner().ActiveSelf()) {
                    Vec2 p = ball->GetTransform().Position().xy();
                    // Checked in every frame, so a ball that slips through the frame is reported
                    // where it left.
                    ASSERT_TRUE(board.bounds.Contains(p))
                        << "ball " << ball->BallId() << " left the board at " << p.x << ", " << p.y;
                    lastSeen[ball->BallId()] = p;
                    continue;
                }
                auto seen = lastSeen.find(ball->BallId());
                // An inactive ball without a last position is waiting in the pool or has been
                // counted already.
                if (seen == lastSeen.end()) continue;
                // The position is copied before the entry is erased, since erasing ends the
                // iterator. Erasing here also keeps the ball from being counted again in the next
                // frame.
                Vec2 p = seen->second;
                lastSeen.erase(seen);
                auto launch = launchedAt.find(ball->BallId());
                if (launch == launchedAt.end()) continue;  // an extra ball from a bonus part
                const double flight = engine::Time::GameTime() - launch->second;
                launchedAt.erase(launch);
                // The last position dates from before the frame in which the ball vanished, so it
                // may still be a little above the row.
                EXPECT_LE(p.y, board.bucketRow.top + 0.3f)
                    << "ball " << ball->BallId() << " vanished above the row";
                for (std::size_t i = 0; i < board.bucketRow.equipment.size(); ++i) {
                    // The slack of 0.05 on both sides catches balls last seen over the edge of a
                    // bucket. Where a divider is narrower than 0.1, a ball above it can count for
                    // both neighbours.
                    if (p.x >= board.BucketLeft(i) - 0.05f && p.x <= board.BucketRight(i) + 0.05f)
                        ++perBucket[int(i)];
                }
                slowest = std::max(slowest, flight);
                ++arrived;
            }
        }
        // Fewer arrivals than launches means that the loop ran into its frame limit.
        EXPECT_EQ(arrived, total) << "balls stuck on the board";
        EXPECT_LT(slowest, 12.0) << "slowest ball, seconds";
        // The map has entries only for buckets that took a ball, so its size is the number of
        // buckets reached; one of the five may stay empty.
        EXPECT_GE(perBucket.size(), 4u) << "buckets reached";
        // No bucket may take more than 24 of the 40 balls, which is 60 percent.
        for (auto [bucket, count] : perBucket)
            EXPECT_LE(count, 24) << "bucket " << bucket << " takes too many";
    }
}

}  // namespace
}  // namespace game
