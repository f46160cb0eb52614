// Breakable pegs and equipment buckets on small worlds: balls come from the spawner's TrySpawn and
// fall onto a peg or into a bucket row; the run's hero service levels the equipment.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/ConfigService.h"
#include "core/audio/AudioManager.h"
#include "core/context/CoreGameplayContext.h"
#include "core/data/GameSettings.h"
#include "core/data/GameplaySettingsAssets.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/PachinkoBonusBreakable.h"
#include "core/level/PachinkoEquipment.h"
#include "core/level/PachinkoEquipmentController.h"
#include "core/level/balls/PachinkoBall.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/services/hero/HeroService.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/ParticleBurst.h"
#include "engine/testing/TestLoop.h"

namespace game {
namespace {

using config::CharacterEquipmentSettings;
using config::EquipmentType;
using engine::Handle;
using engine::SceneObject;
using namespace engine::physics;

Handle<SceneObject> BuildBall(engine::Scene& scene, SceneObject* parent) {
    auto object = scene.CreateObject("PachinkoBall", parent);
    object->SetLayer(PachinkoBall::kLayer);
    auto body = object->AddComponent<Body>(BodyType::Dynamic);
    auto collider = object->AddComponent<CircleCollider>(0.1f);
    collider->SetMaterial({0.1f, 0.5f});
    auto ball = object->AddComponent<PachinkoBall>();
    ball->_rb = body;
    ball->_collider = collider;
    return object;
}

std::shared_ptr<CharacterEquipmentSettings> Row(EquipmentType type, int level, int ballsToUpgrade) {
    auto row = std::make_shared<CharacterEquipmentSettings>();
    row->id = std::string(EnumName(type)) + "_" + std::to_string(level);
    row->type = type;
    row->level = level;
    row->ballsToUpgrade = ballsToUpgrade;
    return row;
}

std::shared_ptr<const engine::audio::AudioClip> Silence(const std::string& name) {
    return std::make_shared<engine::audio::AudioClip>(name, std::vector<float>(44100 * 5));
}

// A fixed-step loop with physics, silent audio, a spawner whose extra balls start above the row,
// and an audio manager whose collections are one long silent clip each, named after the collection.
class BoardWorld : public ::testing::Test {
  protected:
    BoardWorld() : audio(loop.Loop(), engine::audio::CreateSilentBackend()) {
        engine::Time::SetTimeScale(1);
        loop.GetScene().Instantiate([](engine::Scene& scene, SceneObject* under) {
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
        settings.Deserialize({{"spawnYPosition", 4.0f},
                              {"spawnMinRotation", -60.0f},
                              {"spawnMaxRotation", 60.0f},
                              {"spawnDirectionRotationSpeed", 60.0f},
                              {"spawnDirectionRotationCooldown", 0.5f},
                              {"initialBallSpeed", 0.5f},
                              {"spawnButtonCooldown", 0.25f},
                              {"spawnerInitialBallsAmount", 2},
                              {"maxBallsAmount", 8}});
        auto balls = loop.GetScene().CreateObject("Balls");
        auto object = loop.GetScene().CreateObject("PachinkoBallSpawner");
        spawner = object->AddComponent<PachinkoBallSpawner>();
        spawner->_ballTemplate = std::make_shared<engine::assets::ObjectTemplate>(BuildBall);
        spawner->_ballsParent = balls;
        spawner->Init(settings);
    }
    ~BoardWorld() override {
        loop.Loop().Shutdown();
        engine::Time::SetTimeScale(1);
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

    // An extra ball dropped at x from rest (not in the spawner's random direction, so every drop
    // falls the same way), run until it is back in the pool (or give up).
    void DropBall(float x, float y = 1.0f) {
        Handle<Collider> collider;
        ASSERT_TRUE(spawner->TrySpawn(false, {x, y, 0}, collider));
        collider->GetComponent<PachinkoBall>()->_rb->SetVelocity({0, 0});
        for (int i = 0; i < 240 && spawner->ActiveBallCount() > 0; ++i) loop.RunFrames(1);
        ASSERT_EQ(spawner->ActiveBallCount(), 0) << "the ball never reached a bucket";
    }

    engine::testkit::TestLoop loop;
    PhysicsWorld world{loop.Loop()};
    engine::audio::AudioSystem audio;
    GameSettings settings;
    Handle<PachinkoBallSpawner> spawner;
};

// ---- Buckets --------------------------------------------------------------------------------------

class BucketTest : public BoardWorld {
  protected:
    // A row of buckets (one per type, 1 wide, side by side from x = 0) under the spawner, and a run
    // context with a hero service over these equipment rows.
    void MakeRow(std::vector<EquipmentType> types,
                 std::vector<std::shared_ptr<CharacterEquipmentSettings>> rows) {
        auto data = std::make_shared<config::ConfigData>();
        data->characterEquipmentSettings = std::move(rows);
        auto scriptable = std::make_shared<GameplayConfigScriptable>();
        scriptable->SetGameSettings(std::make_shared<GameSettings>(settings));
        heroService =
            std::make_shared<HeroService>(std::make_shared<config::ConfigService>(data), *scriptable, nullptr,
                                          qmodules::value_logger::Logger("HeroService", false));
        auto levelObject = loop.GetScene().CreateObject("CoreGameplayLevel");
        auto level = levelObject->AddComponent<CoreGameplayLevel>();
        level->_pachinkoBallSpawner = spawner;
        auto row = loop.GetScene().CreateObject("EquipmentBuckets");
        controller = row->AddComponent<PachinkoEquipmentController>();
        for (std::size_t i = 0; i < types.size(); ++i) {
            auto bucket =
                loop.GetScene().CreateObject("Bucket_" + std::string(EnumName(types[i])), row.Get());
            bucket->GetTransform().SetPosition({static_cast<float>(i) + 0.5f, -1, 0});
            auto trigger = bucket->AddComponent<BoxCollider>(engine::Vec2{1, 1});
            trigger->SetTrigger(true);
            auto equipment = bucket->AddComponent<PachinkoEquipment>();
            equipment->_type = types[i];
            equipment->_collider = trigger;
            equipment->_animation = bucket->AddComponent<engine::render::ClipAnimation>();
            engine::render::ParticleBurstSettings burst;
            burst.count = 3;
            burst.lifetimeMin = burst.lifetimeMax = 100;
            equipment->_levelUpParticles = bucket->AddComponent<engine::render::ParticleBurst>(burst);
            controller->_equipments.push_back(equipment);
        }
        context = std::make_unique<CoreGameplayContext>(
            engine::tasks::CancellationToken{}, nullptr, nullptr, scriptable, level, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, heroService, nullptr);
        controller->Init(*context);
    }

    PachinkoEquipment& Bucket(std::size_t i) { return *controller->_equipments.at(i); }
    int Bursts(std::size_t i) { return Bucket(i)._levelUpParticles->AliveCount() / 3; }
    float BucketX(std::size_t i) { return static_cast<float>(i) + 0.5f; }

    std::shared_ptr<HeroService> heroService;
    std::unique_ptr<CoreGameplayContext> context;
    Handle<PachinkoEquipmentController> controller;
};

TEST_F(BucketTest, Hello) {
    MakeRow({EquipmentType::Sword}, {Row(EquipmentType::Sword, 1, 2), Row(EquipmentType::Sword, 2, 0)});
    EXPECT_EQ(Bucket(0).LevelText(), "Lv 1");  // Init shows the current level
    DropBall(BucketX(0));                      // a ball falls in: counted, and back in the pool
    EXPECT_EQ(Bucket(0).CurrentLevelBallsEntered(), 1);
    EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), 0.5f);
    DropBall(BucketX(0));  // the second one completes the level
    EXPECT_EQ(heroService->GetCurrentEquipmentSettings(EquipmentType::Sword)->level, 2);
    EXPECT_EQ(Bucket(0).LevelText(), "MAX");
}

TEST_F(BucketTest, InitNumbersTheBucketsAndShowsEachCurrentLevelWithOneBurst) {
    MakeRow({EquipmentType::MagicWand, EquipmentType::Sword, EquipmentType::Javelin},
            {Row(EquipmentType::MagicWand, 0, 3), Row(EquipmentType::MagicWand, 1, 4),
             Row(EquipmentType::Sword, 1, 4), Row(EquipmentType::Sword, 2, 5)});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Bucket(i).Index(), static_cast<int>(i));
    EXPECT_EQ(Bucket(0).LevelText(), "Lv 0");  // starts locked at level 0
    EXPECT_EQ(Bucket(0).CurrentLevelBallsToUpgrade(), 3);
    EXPECT_EQ(Bucket(1).LevelText(), "Lv 1");
    EXPECT_FLOAT_EQ(Bucket(1).FillAmount(), 0.0f);
    EXPECT_EQ(Bursts(0), 1);
    EXPECT_EQ(Bursts(1), 1);
    // A kind without configuration rows takes no level (and no burst), but still takes balls.
    EXPECT_EQ(Bucket(2).LevelText(), "");
    EXPECT_EQ(Bursts(2), 0);
    DropBall(BucketX(2));
    EXPECT_EQ(Bucket(2).CurrentLevelBallsEntered(), 1);
    EXPECT_EQ(Playing("enter"), 1);
    EXPECT_EQ(Playing("levelup"), 0);
}

TEST_F(BucketTest, TheFourthBallLevelsUpAndOnlyThatBucket) {
    MakeRow({EquipmentType::Sword, EquipmentType::MagicWand},
            {Row(EquipmentType::Sword, 1, 4), Row(EquipmentType::Sword, 2, 5),
             Row(EquipmentType::Sword, 3, 0), Row(EquipmentType::MagicWand, 0, 3)});
    int raised = 0;
    auto sub = heroService->CharacterEquipmentLevelUp.Add([&](HeroService::EquipmentSettings) { ++raised; });
    for (int ball = 1; ball <= 3; ++ball) {
        DropBall(BucketX(0));
        EXPECT_EQ(Bucket(0).LevelText(), "Lv 1");
        EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), static_cast<float>(ball) / 4);
    }
    EXPECT_EQ(raised, 0);
    DropBall(BucketX(0));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Bucket(0).LevelText(), "Lv 2");
    EXPECT_EQ(Bucket(0).CurrentLevelBallsToUpgrade(), 5);
    EXPECT_EQ(Bucket(0).CurrentLevelBallsEntered(), 0);
    EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), 0.0f);
    EXPECT_EQ(Bursts(0), 2);
    EXPECT_EQ(Playing("enter"), 4);
    EXPECT_EQ(Playing("levelup"), 1);
    // The other bucket never saw a ball.
    EXPECT_EQ(Bucket(1).CurrentLevelBallsEntered(), 0);
    EXPECT_EQ(heroService->GetCurrentEquipmentSettings(EquipmentType::MagicWand)->level, 0);
}

TEST_F(BucketTest, AtMaxEveryFurtherBallReplaysParticlesAndSoundAtTheSameLevel) {
    MakeRow({EquipmentType::Sword}, {Row(EquipmentType::Sword, 1, 1), Row(EquipmentType::Sword, 2, 0)});
    DropBall(BucketX(0));
    EXPECT_EQ(Bucket(0).LevelText(), "MAX");
    EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), 1.0f);
    EXPECT_EQ(Bursts(0), 2);
    EXPECT_EQ(Playing("levelup"), 1);
    for (int extra = 1; extra <= 3; ++extra) {
        DropBall(BucketX(0));
        EXPECT_EQ(Bucket(0).LevelText(), "MAX");
        EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), 1.0f);
        EXPECT_EQ(Bursts(0), 2 + extra);
        EXPECT_EQ(Playing("levelup"), 1 + extra);
    }
    EXPECT_EQ(heroService->GetCurrentEquipmentSettings(EquipmentType::Sword)->level, 2);
}

TEST_F(BucketTest, EquipmentAlreadyAtItsLastLevelStartsAtMaxWithAFullBar) {
    MakeRow({EquipmentType::Sword}, {Row(EquipmentType::Sword, 1, 0)});
    EXPECT_EQ(Bucket(0).LevelText(), "MAX");
    EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), 1.0f);
    DropBall(BucketX(0));  // no level needs balls: the bar stays full instead of dividing by zero
    EXPECT_FLOAT_EQ(Bucket(0).FillAmount(), 1.0f);
    EXPECT_EQ(Bursts(0), 2);
}

TEST_F(BucketTest, SetNewLevelKeepsTheIconWithoutASprite) {
    MakeRow({EquipmentType::Sword}, {Row(EquipmentType::Sword, 1, 2)});
    auto icon = Bucket(0).Owner().AddComponent<engine::render::SpriteRenderer>();
    Bucket(0)._iconRenderer = icon;
    auto sprite = std::make_shared<engine::render::Sprite>();
    Bucket(0).SetNewLevel(2, 3, sprite);
    EXPECT_EQ(icon->GetSprite(), sprite);
    Bucket(0).SetNewLevel(3, 3, nullptr);
    EXPECT_EQ(icon->GetSprite(), sprite);
    EXPECT_EQ(Bucket(0).LevelText(), "Lv 3");
}

// ---- Breakable pegs -------------------------------------------------------------------------------

class BreakablePegTest : public BoardWorld {
  protected:
    BreakablePegTest() {
        auto object = loop.GetScene().CreateObject("BreakablePeg");
        object->GetTransform().SetPosition({0, 0, 0});
        auto collider = object->AddComponent<CircleCollider>(0.2f);
        collider->SetMaterial({0.0f, 0.0f});
        peg = object->AddComponent<PachinkoBonusBreakable>();
        peg->_collider = collider;
        peg->_animation = object->AddComponent<engine::render::ClipAnimation>();
        peg->_breakAnimClip = engine::render::MakeClip("break", {engine::render::Effect::Wait(0.1f)});
        peg->_appearAnimClip = engine::render::MakeClip("appear", {engine::render::Effect::Wait(0.1f)});
        // A floor below the peg takes the balls back to the pool.
        auto floor = loop.GetScene().CreateObject("Floor");
        floor->GetTransform().SetPosition({0, -2, 0});
        auto trigger = floor->AddComponent<BoxCollider>(engine::Vec2{20, 0.5f});
        trigger->SetTrigger(true);
        floor->AddComponent<Sink>()->spawner = spawner;
    }

    // Hides every ball reaching it.
    class Sink : public engine::Component {
      public:
        Handle<PachinkoBallSpawner> spawner;

      protected:
        void OnTriggerEnter(const engine::Collision& c) override {
            auto* ball = c.other ? c.other->GetComponentPtr<PachinkoBall>() : nullptr;
            if (ball && spawner) spawner->HideBall(ball->BallId());
        }
    };

    void HitPeg() { DropBall(0.2f, 0.5f); }  // a glancing hit: one contact, then the ball rolls off

    Handle<PachinkoBonusBreakable> peg;
};

TEST_F(BreakablePegTest, Hello) {
    peg->Init(2, 1.0f);  // what the bonus manager does with GameSettings' values
    HitPeg();
    EXPECT_EQ(peg->NeededCollisions(), 1);
    HitPeg();
    EXPECT_TRUE(peg->IsBroken());
    EXPECT_FALSE(peg->_collider->Enabled());
    loop.RunFrames(70);  // after the cooldown it is back, whole
    EXPECT_FALSE(peg->IsBroken());
    EXPECT_EQ(peg->NeededCollisions(), 2);
}

TEST_F(BreakablePegTest, CountsDownBreaksAndComesBackAfterItsCooldownOfGameTime) {
    auto text = peg->Owner().AddComponent<engine::ui::Text>();
    peg->_neededCollisionsText = text;
    peg->Init(3, 2.0f);
    EXPECT_EQ(text->GetText(), "3");
    HitPeg();
    EXPECT_EQ(text->GetText(), "2");
    EXPECT_EQ(Playing("hit"), 1);
    HitPeg();
    EXPECT_EQ(text->GetText(), "1");
    EXPECT_EQ(Playing("hit"), 2);
    HitPeg();
    EXPECT_EQ(text->GetText(), "0");
    EXPECT_EQ(Playing("break"), 1);
    EXPECT_EQ(Playing("hit"), 2);
    EXPECT_TRUE(peg->IsBroken());
    EXPECT_FALSE(peg->_collider->Enabled());
    EXPECT_EQ(peg->_animation->GetClip(), peg->_breakAnimClip);

    // A broken peg lets balls through: they fall to the floor without touching it.
    HitPeg();
    EXPECT_EQ(peg->NeededCollisions(), 0);

    // Frozen game time holds the cooldown.
    engine::Time::SetTimeScale(0);
    loop.RunFrames(600);
    EXPECT_TRUE(peg->IsBroken());
    engine::Time::SetTimeScale(1);
    loop.RunFrames(150);
    EXPECT_FALSE(peg->IsBroken());
    EXPECT_TRUE(peg->_collider->Enabled());
    EXPECT_EQ(text->GetText(), "3");
    EXPECT_EQ(peg->_animation->GetClip(), peg->_appearAnimClip);
    HitPeg();  // and counts again from the start
    EXPECT_EQ(peg->NeededCollisions(), 2);
}

TEST_F(BreakablePegTest, PegDestroyedWhileBrokenEndsItsRoutine) {
    peg->Init(1, 5.0f);
    HitPeg();
    ASSERT_TRUE(peg->IsBroken());
    loop.GetScene().Destroy(&peg->Owner());
    loop.RunFrames(2);
    EXPECT_FALSE(peg);  // nothing left pending (the sanitizer build checks the routine ended)
}

}  // namespace
}  // namespace game
