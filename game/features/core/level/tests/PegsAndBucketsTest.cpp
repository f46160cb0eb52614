// Breakable pegs and equipment buckets of the shipped level: balls come from the level's own
// spawner and ball template, fall onto a peg or into the bucket row, and the run's hero service
// levels the equipment up; what the template shows (counts, levels, bars, icons) follows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LevelWorld.h"
#include "core/audio/AudioManager.h"
#include "core/level/BoardLayout.h"
#include "core/level/EquipmentIcons.h"
#include "engine/audio/AudioSystem.h"
#include "engine/tasks/Scheduler.h"

namespace game {
namespace {

using config::CharacterEquipmentSettings;
using config::EquipmentType;
using engine::Handle;
using engine::SceneObject;
using engine::Vec2;

std::shared_ptr<CharacterEquipmentSettings> Row(EquipmentType type, int level, int ballsToUpgrade) {
    auto row = std::make_shared<CharacterEquipmentSettings>();
    row->id = std::string(EnumName(type)) + "_" + std::to_string(level);
    row->type = type;
    row->level = level;
    row->ballsToUpgrade = ballsToUpgrade;
    return row;
}

std::shared_ptr<const config::ConfigData> Rows(
    std::vector<std::shared_ptr<CharacterEquipmentSettings>> rows) {
    auto data = std::make_shared<config::ConfigData>();
    data->characterEquipmentSettings = std::move(rows);
    return data;
}

std::shared_ptr<const engine::audio::AudioClip> Silence(const std::string& name) {
    return std::make_shared<engine::audio::AudioClip>(name, std::vector<float>(44100 * 5));
}

// The shipped level on silent audio, with an audio manager whose board collections are one long
// silent clip each, named after the collection, so that a test can count what was played.
class Board {
  public:
    explicit Board(leveltest::LevelOptions options = {})
        : w(std::move(options)), audio(w.loop.Loop(), engine::audio::CreateSilentBackend()) {
        w.loop.GetScene().Instantiate([](engine::Scene& scene, SceneObject* under) {
            auto object = scene.CreateObject("AudioManager", under);
            auto manager = object->AddComponent<AudioManager>();
            manager->autoStartMusic = false;
            manager->sfxPoolSize = 64;
            manager->equipmentBallEnterSound.clips = {Silence("enter")};
            manager->equipmentLevelUpSound.clips = {Silence("levelup")};
            manager->pachinkoBreakableHitSound.clips = {Silence("hit")};
            manager->pachinkoBreakableBreakSound.clips = {Silence("break")};
            return object;
        });
        w.Start();
    }

    // How many effects with that clip name have started (each holds its source for 5 s).
    int Playing(const std::string& clip) {
        int n = 0;
        auto* manager = AudioManager::Instance();
        if (!manager) return 0;
        for (const auto& child : manager->Owner().Children()) {
            auto* source = child->GetComponentPtr<engine::audio::SoundSource>();
            if (source && source->IsPlaying() && source->Clip() && source->Clip()->Name() == clip) ++n;
        }
        return n;
    }

    PachinkoEquipment& Bucket(EquipmentType type) { return w.Bucket(type); }
    // Level-up bursts alive now (each lives under a second).
    int Bursts(EquipmentType type) { return Bucket(type)._levelUpParticles->AliveCount() / 18; }

    // A ball dropped at rest just above a bucket, once every earlier burst has faded, run until it is
    // back in the pool; Bursts then tells whether it levelled the bucket up.
    void DropInto(EquipmentType type) {
        w.loop.RunUntil([&] { return Bucket(type)._levelUpParticles->AliveCount() == 0; }, 120);
        float x = Bucket(type).GetTransform().Position().x;
        ASSERT_TRUE(w.DropBall({x, LoadBoardSpec().bucketRow.top + 0.3f}));
        ASSERT_TRUE(w.loop.RunUntil([&] { return w.Spawner().ActiveBallCount() == 0; }, 240))
            << "the ball never reached the bucket";
    }

    leveltest::LevelWorld w;
    engine::audio::AudioSystem audio;
};

// What a bucket shows: its level text, its bar and its icon, as the template draws them.
void ExpectShows(PachinkoEquipment& bucket, const std::string& text, float fill) {
    EXPECT_EQ(bucket.LevelText(), text);
    EXPECT_EQ(bucket._levelText->GetText(), text);
    EXPECT_FLOAT_EQ(bucket.FillAmount(), fill);
    EXPECT_FLOAT_EQ(bucket._fillImage->GetFillAmount(), fill);
}

// ---- Buckets --------------------------------------------------------------------------------------

TEST(Buckets, Hello) {
    Board b({.configData = Rows({Row(EquipmentType::Sword, 1, 2), Row(EquipmentType::Sword, 2, 0)})});
    ExpectShows(b.Bucket(EquipmentType::Sword), "Lv 1", 0);  // Init shows the current level
    b.DropInto(EquipmentType::Sword);                        // counted, and the ball back in the pool
    ExpectShows(b.Bucket(EquipmentType::Sword), "Lv 1", 0.5f);
    b.DropInto(EquipmentType::Sword);  // the second one completes the level
    EXPECT_EQ(b.w.heroService->GetCurrentEquipmentSettings(EquipmentType::Sword)->level, 2);
    ExpectShows(b.Bucket(EquipmentType::Sword), "MAX", 1);
}

TEST(Buckets, InitShowsEachCurrentLevelWithTheLevelOneIconAndOneBurst) {
    Board b({.configData = Rows({Row(EquipmentType::MagicWand, 0, 3), Row(EquipmentType::MagicWand, 1, 4),
                                 Row(EquipmentType::Sword, 1, 4), Row(EquipmentType::Sword, 2, 5)})});
    const auto& buckets = b.w.level->_pachinkoEquipmentController->_equipments;
    for (std::size_t i = 0; i < buckets.size(); ++i) EXPECT_EQ(buckets[i]->Index(), static_cast<int>(i));
    // Locked at level 0, the wand already shows the icon of what it unlocks.
    ExpectShows(b.Bucket(EquipmentType::MagicWand), "Lv 0", 0);
    EXPECT_EQ(b.Bucket(EquipmentType::MagicWand)._iconRenderer->GetSprite(),
              equipment_icons::Icon(EquipmentType::MagicWand, 1));
    EXPECT_EQ(b.Bucket(EquipmentType::MagicWand).CurrentLevelBallsToUpgrade(), 3);
    ExpectShows(b.Bucket(EquipmentType::Sword), "Lv 1", 0);
    EXPECT_EQ(b.Bursts(EquipmentType::MagicWand), 1);
    EXPECT_EQ(b.Bursts(EquipmentType::Sword), 1);
    // A kind without configuration rows takes no level (and no burst), but still takes balls.
    ExpectShows(b.Bucket(EquipmentType::Javelin), "", 0);
    EXPECT_EQ(b.Bursts(EquipmentType::Javelin), 0);
    b.DropInto(EquipmentType::Javelin);
    EXPECT_EQ(b.Bucket(EquipmentType::Javelin).CurrentLevelBallsEntered(), 1);
    EXPECT_EQ(b.Playing("enter"), 1);
    EXPECT_EQ(b.Playing("levelup"), 0);
}

TEST(Buckets, TheFourthBallLevelsUpOnlyThatBucketAndShowsTheNewLevelsIcon) {
    Board b({.configData = Rows({Row(EquipmentType::Sword, 1, 4), Row(EquipmentType::Sword, 2, 5),
                                 Row(EquipmentType::Sword, 3, 0), Row(EquipmentType::MagicWand, 0, 3)})});
    int raised = 0;
    auto sub =
        b.w.heroService->CharacterEquipmentLevelUp.Add([&](HeroService::EquipmentSettings) { ++raised; });
    PachinkoEquipment& sword = b.Bucket(EquipmentType::Sword);
    for (int ball = 1; ball <= 3; ++ball) {
        b.DropInto(EquipmentType::Sword);
        ExpectShows(sword, "Lv 1", static_cast<float>(ball) / 4);
        EXPECT_EQ(b.Bursts(EquipmentType::Sword), 0);
    }
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(sword._animation->IsPlaying());  // every ball plays the bucket's ball-enter clip
    b.DropInto(EquipmentType::Sword);
    EXPECT_EQ(raised, 1);
    ExpectShows(sword, "Lv 2", 0);
    EXPECT_EQ(sword.CurrentLevelBallsToUpgrade(), 5);
    EXPECT_EQ(sword._iconRenderer->GetSprite(), equipment_icons::Icon(EquipmentType::Sword, 2));
    EXPECT_EQ(b.Bursts(EquipmentType::Sword), 1);
    EXPECT_EQ(b.Playing("enter"), 4);
    EXPECT_EQ(b.Playing("levelup"), 1);
    // The other bucket never saw a ball.
    EXPECT_EQ(b.Bucket(EquipmentType::MagicWand).CurrentLevelBallsEntered(), 0);
    EXPECT_EQ(b.w.heroService->GetCurrentEquipmentSettings(EquipmentType::MagicWand)->level, 0);
}

TEST(Buckets, AtMaxEveryFurtherBallReplaysParticlesAndSoundAtTheSameLevel) {
    Board b({.configData = Rows({Row(EquipmentType::Sword, 1, 1), Row(EquipmentType::Sword, 2, 0)})});
    b.DropInto(EquipmentType::Sword);
    ExpectShows(b.Bucket(EquipmentType::Sword), "MAX", 1);
    EXPECT_EQ(b.Bursts(EquipmentType::Sword), 1);
    EXPECT_EQ(b.Playing("levelup"), 1);
    for (int extra = 1; extra <= 3; ++extra) {
        b.DropInto(EquipmentType::Sword);
        ExpectShows(b.Bucket(EquipmentType::Sword), "MAX", 1);
        EXPECT_EQ(b.Bursts(EquipmentType::Sword), 1);
        EXPECT_EQ(b.Playing("levelup"), 1 + extra);
    }
    EXPECT_EQ(b.w.heroService->GetCurrentEquipmentSettings(EquipmentType::Sword)->level, 2);
}

// A bucket whose equipment starts at its last level has no balls to count towards: 0 of 0 reads as
// full, not as NaN, whenever the bar is recomputed.
TEST(Buckets, ABucketThatStartsAtMaxShowsAFullBarNotNaN) {
    Board b({.configData = Rows({Row(EquipmentType::Sword, 1, 0)})});
    PachinkoEquipment& sword = b.Bucket(EquipmentType::Sword);
    ExpectShows(sword, "MAX", 1);
    sword.UpdateProgressBar();  // 0 balls of 0
    ExpectShows(sword, "MAX", 1);
    b.DropInto(EquipmentType::Sword);  // 1 ball of 0
    ExpectShows(sword, "MAX", 1);
    EXPECT_EQ(b.Bursts(EquipmentType::Sword), 1);
}

TEST(Buckets, ALevelWithoutAnIconKeepsTheOldOne) {
    auto visuals = std::make_shared<EquipmentVisualsSettings>();
    visuals->SetEntries({{EquipmentType::Sword, 1, equipment_icons::Key(EquipmentType::Sword, 1)},
                         {EquipmentType::Sword, 2, equipment_icons::Key(EquipmentType::Sword, 2)}});
    // The visuals of this run lack level 3.
    Board b({.configData = Rows({Row(EquipmentType::Sword, 1, 1), Row(EquipmentType::Sword, 2, 1),
                                 Row(EquipmentType::Sword, 3, 1)}),
             .equipmentVisuals = visuals});
    PachinkoEquipment& sword = b.Bucket(EquipmentType::Sword);
    b.DropInto(EquipmentType::Sword);
    EXPECT_EQ(sword._iconRenderer->GetSprite(), equipment_icons::Icon(EquipmentType::Sword, 2));
    b.DropInto(EquipmentType::Sword);
    ExpectShows(sword, "Lv 3", 0);
    EXPECT_EQ(sword._iconRenderer->GetSprite(), equipment_icons::Icon(EquipmentType::Sword, 2));
}

TEST(Buckets, TheShippedIconTableHasADistinctIconForEveryKindAtEveryLevel) {
    leveltest::LevelWorld w;
    const EquipmentVisualsSettings& visuals = w.config->EquipmentVisualsSettings();
    std::set<std::vector<std::uint8_t>> pictures;
    for (EquipmentType type : {EquipmentType::MagicWand, EquipmentType::HealPotion, EquipmentType::Javelin,
                               EquipmentType::Sword, EquipmentType::PoisonVial}) {
        for (int level = 1; level <= equipment_icons::kIconLevels; ++level) {
            SCOPED_TRACE(std::string(EnumName(type)) + " " + std::to_string(level));
            engine::render::SpritePtr sprite;
            ASSERT_TRUE(visuals.TryGetEquipmentSprite(type, level, sprite));
            EXPECT_EQ(sprite->width, equipment_icons::kIconPixels);
            EXPECT_FLOAT_EQ(sprite->width / sprite->pixelsPerUnit, equipment_icons::kIconWorldSize);
            pictures.insert(sprite->rgba);
        }
    }
    EXPECT_EQ(pictures.size(), 50u);
    engine::render::SpritePtr none;
    EXPECT_FALSE(visuals.TryGetEquipmentSprite(EquipmentType::Sword, 0, none));
    EXPECT_FALSE(none);
    EXPECT_FALSE(visuals.TryGetEquipmentSprite(EquipmentType::Sword, equipment_icons::kIconLevels + 1, none));
}

// Balls dropped onto the dividers overlap two buckets' triggers in the same step: each ball is still
// counted by one bucket only.
TEST(Buckets, ABallLandingOnADividerIsCountedOnce) {
    Board b;
    const BoardSpec board = LoadBoardSpec();
    std::vector<float> dividers;
    for (std::size_t i = 0; i + 1 < board.bucketRow.equipment.size(); ++i)
        dividers.push_back((board.BucketRight(i) + board.BucketLeft(i + 1)) / 2);
    int dropped = 0;
    for (int round = 0; round < 7; ++round) {
        for (float x : dividers) {
            ASSERT_TRUE(b.w.DropBall({x, board.bucketRow.top + 0.15f + 0.01f * round}));
            ++dropped;
        }
        ASSERT_TRUE(b.w.loop.RunUntil([&] { return b.w.Spawner().ActiveBallCount() == 0; }, 600));
    }
    int entries = 0;
    for (const auto& bucket : b.w.level->_pachinkoEquipmentController->_equipments)
        entries += bucket->CurrentLevelBallsEntered();
    EXPECT_EQ(dropped, 28);
    EXPECT_EQ(entries, dropped);
    EXPECT_EQ(b.Playing("enter"), dropped);
}

// A bucket hears of a ball that another bucket took in the same step, after the ball's id was
// reused for a new ball meanwhile: the new ball is not taken.
TEST(Buckets, AContactOfABallsEarlierFlightTakesNothing) {
    Board b;
    auto ball = b.w.DropBall({0, 2.2f});
    ASSERT_TRUE(ball);
    b.w.loop.RunFrames(2);  // the ball has flown a physics step
    auto deliver = [&](PachinkoEquipment& bucket) {
        engine::Collision contact;
        contact.other = ball->OwnerHandle();
        contact.otherCollider = ball->Collider();
        contact.collider = bucket._collider;
        b.w.loop.GetScene().DeliverTriggerEnter(bucket.Owner(), contact);
    };
    deliver(b.Bucket(EquipmentType::Sword));  // taken: hidden, its id free
    EXPECT_FALSE(ball->Owner().ActiveSelf());
    Handle<engine::physics::Collider> again;
    ASSERT_TRUE(b.w.Spawner().TrySpawn(false, {1, 1, 0}, again));  // a gate releases a ball...
    ASSERT_EQ(again, ball->Collider());                            // ...with the same id and object
    deliver(b.Bucket(EquipmentType::MagicWand));                   // the stale contact of the first flight
    EXPECT_TRUE(ball->Owner().ActiveSelf());
    EXPECT_EQ(b.Bucket(EquipmentType::MagicWand).CurrentLevelBallsEntered(), 0);
    EXPECT_EQ(b.Bucket(EquipmentType::Sword).CurrentLevelBallsEntered(), 1);
    b.w.loop.RunFrames(2);
    deliver(b.Bucket(EquipmentType::MagicWand));  // a contact of the new flight counts
    EXPECT_EQ(b.Bucket(EquipmentType::MagicWand).CurrentLevelBallsEntered(), 1);
}

// ---- Breakable pegs -------------------------------------------------------------------------------

class Pegs : public ::testing::Test {
  protected:
    Pegs() : b({.settings = {{"breakablePegNeededCollisions", 3}, {"breakablePegCooldown", 2}}}) {
        peg = b.w.Layout(1)._pachinkoBonusBreakables.front();
        ball = b.w.DropBall({0, 2.2f});
        b.w.world.SetGravity({0, 0});  // the probe ball stays put
    }

    // One contact with the peg, as the physics layer delivers it.
    void Hit() {
        engine::Collision contact;
        contact.other = ball->OwnerHandle();
        contact.otherCollider = ball->Collider();
        contact.collider = peg->_collider;
        b.w.loop.GetScene().DeliverCollisionEnter(peg->Owner(), contact);
    }
    std::string Shown() { return peg->_neededCollisionsText->GetText(); }
    // The opacity of the peg's picture and of its count.
    float Opacity() {
        auto* visual = peg->Owner().FindChild("Visual");
        return visual->GetComponent<engine::render::SpriteRenderer>()->GetColor().a;
    }
    float CountOpacity() { return peg->_neededCollisionsText->GetColor().a; }

    Board b;
    Handle<PachinkoBonusBreakable> peg;
    Handle<PachinkoBall> ball;
};

TEST(BreakablePegs, Hello) {
    Board b;  // the shipped settings: 3 hits
    PachinkoBonusBreakable& peg = *b.w.Layout(1)._pachinkoBonusBreakables.back();
    EXPECT_EQ(peg._neededCollisionsText->GetText(), "3");
    Vec2 at = peg.GetTransform().Position().xy();
    ASSERT_TRUE(b.w.DropBall(at + Vec2{0.05f, 0.4f}));  // a ball falls onto it
    b.w.loop.RunFrames(30);
    EXPECT_LT(peg.NeededCollisions(), 3);
    EXPECT_EQ(peg._neededCollisionsText->GetText(), std::to_string(peg.NeededCollisions()));
}

TEST_F(Pegs, CountDownBreakVanishAndComeBackAfterTheCooldownOfGameTime) {
    EXPECT_EQ(Shown(), "3");
    Hit();
    EXPECT_EQ(Shown(), "2");
    EXPECT_EQ(b.Playing("hit"), 1);
    Hit();
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(b.Playing("hit"), 2);
    Hit();
    EXPECT_EQ(Shown(), "0");
    EXPECT_EQ(b.Playing("break"), 1);
    EXPECT_EQ(b.Playing("hit"), 2);
    EXPECT_TRUE(peg->IsBroken());
    EXPECT_FALSE(peg->_collider->Enabled());
    EXPECT_EQ(peg->_animation->GetClip(), peg->_breakAnimClip);
    Hit();  // a contact reported late changes nothing while broken
    EXPECT_EQ(peg->NeededCollisions(), 0);
    b.w.loop.RunFrames(30);
    EXPECT_FLOAT_EQ(Opacity(), 0);  // faded away with its count
    EXPECT_FLOAT_EQ(CountOpacity(), 0);

    // Frozen game time holds the cooldown.
    engine::Time::SetTimeScale(0);
    b.w.loop.RunFrames(600);
    EXPECT_TRUE(peg->IsBroken());
    engine::Time::SetTimeScale(1);
    b.w.loop.RunFrames(2 * 60 + 30);
    EXPECT_FALSE(peg->IsBroken());
    EXPECT_TRUE(peg->_collider->Enabled());
    EXPECT_EQ(Shown(), "3");
    EXPECT_EQ(peg->_animation->GetClip(), peg->_appearAnimClip);
    EXPECT_FLOAT_EQ(Opacity(), 1);
    EXPECT_FLOAT_EQ(CountOpacity(), 1);
    Hit();  // and counts again from the start
    EXPECT_EQ(Shown(), "2");
}

// The comeback waits in the scheduler; destroying the broken peg must end that wait at once, not
// leave it to wake into a peg that is gone.
TEST_F(Pegs, APegDestroyedWhileBrokenEndsItsComebackRoutine) {
    for (int i = 0; i < 2; ++i) Hit();
    b.w.loop.RunFrames(1);
    const std::size_t before = b.w.loop.GetScheduler().PendingCount();  // the sounds' waits
    Hit();
    ASSERT_TRUE(peg->IsBroken());
    const std::size_t broken = b.w.loop.GetScheduler().PendingCount();
    EXPECT_GE(broken, before + 1);  // the cooldown's wait, and the break sound's
    b.w.loop.GetScene().Destroy(&peg->Owner());
    b.w.loop.RunFrames(1);
    EXPECT_FALSE(peg);
    EXPECT_EQ(b.w.loop.GetScheduler().PendingCount(), broken - 1);  // long before the cooldown ends
    b.w.loop.RunFrames(3 * 60);  // past the cooldown: nothing wakes into the peg
}

}  // namespace
}  // namespace game
