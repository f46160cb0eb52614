/*
 * Tests the sounds that the game's audio manager is filled with, first through playback and then
 * as data. The first test builds the manager from its template in a test scene and plays over the
 * silent backend, so it needs no sound card. The second fills a bare manager through Apply and
 * looks for missing or empty entries, and the last measures the samples of the clips themselves.
 * The tests share no fixture; each sets up what it uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "core/audio/AudioManager.h"
#include "core/audio/GameSoundBank.h"
#include "engine/assets/AssetSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/TestLoop.h"

using namespace game;

namespace {

// Gives the largest sample by size, whatever its sign: samples 0.1 and -0.4 give 0.4. A clip
// without samples gives 0.
float Peak(const engine::audio::AudioClip& clip) {
    float peak = 0;
    for (float s : clip.Samples()) peak = std::max(peak, std::abs(s));
    return peak;
}

}  // namespace

TEST(GameSoundBank, Hello) {
    engine::testkit::TestLoop loop;
    engine::audio::AudioSystem audio(loop.Loop(), engine::audio::CreateSilentBackend());
    // The game's manager comes from its template, with every sound and the music filled in.
    auto asset = engine::assets::AssetSystem::Instance().LoadNow(AudioManager::TemplateKey);
    auto manager = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(asset);
    ASSERT_TRUE(manager);
    manager->Instantiate(loop.GetScene());
    ASSERT_NE(AudioManager::Instance(), nullptr);
    loop.RunFrames(1);  // the music starts on the first frame
    EXPECT_TRUE(AudioManager::Instance()->IsMusicPlaying());
    AudioManager::Instance()->PlayEquipmentHitSound(HeroEquipmentType::Shuriken);
    // One is the music, the other the hit sound just played.
    EXPECT_EQ(audio.PlayingCount(), 2u);
}

TEST(GameSoundBank, EveryGameEventHasItsSounds) {
    AudioManager manager;
    GameSoundBank::Apply(manager);
    for (const SoundCollection* c :
         {&manager.victorySound, &manager.defeatSound, &manager.ballLaunchSound, &manager.ballCollisionSound,
          &manager.equipmentBallEnterSound, &manager.equipmentLevelUpSound,
          &manager.pachinkoBreakableHitSound, &manager.pachinkoBreakableBreakSound,
          &manager.pachinkoBonusHitSound, &manager.pachinkoBonusBreakSound, &manager.pachinkoBonusRewardSound,
          &manager.pachinkoMultiplierSound}) {
        EXPECT_FALSE(c->clips.empty());
        EXPECT_GT(c->volume, 0.f);
        EXPECT_LE(c->volume, 1.f);
    }
    // A set, so that two entries for one weapon count once and cannot make up for a missing one.
    std::set<HeroEquipmentType> weapons;
    for (const auto& e : manager.heroEquipmentSounds) {
        weapons.insert(e.equipmentType);
        EXPECT_FALSE(e.launchSound.clips.empty()) << EnumName(e.equipmentType);
        EXPECT_FALSE(e.hitSound.clips.empty()) << EnumName(e.equipmentType);
    }
    EXPECT_EQ(weapons.size(), 5u);
    std::set<EnemyClass> enemies;
    for (const auto& e : manager.enemySounds) {
        enemies.insert(e.enemyClass);
        EXPECT_FALSE(e.attackSound.clips.empty()) << EnumName(e.enemyClass);
        EXPECT_FALSE(e.dyingSound.clips.empty()) << EnumName(e.enemyClass);
    }
    EXPECT_EQ(enemies.size(), 3u);

    // Ends the test when the count is wrong, as the lines below index the first track.
    ASSERT_EQ(manager.musicTracks.size(), 1u);
    EXPECT_EQ(manager.musicTracks[0].clip, GameSoundBank::MusicLoop());
    EXPECT_TRUE(manager.musicTracks[0].loop);
    EXPECT_LE(manager.musicTracks[0].volume, 0.5f);  // music sits under the effects
}

TEST(GameSoundBank, EffectsAreShortAndClickFreeAndTheMusicLoopsWithoutASeam) {
    const auto music = GameSoundBank::MusicLoop();
    for (const auto& clip : GameSoundBank::AllClips()) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->Name());
        const auto& s = clip->Samples();
        ASSERT_FALSE(s.empty());
        EXPECT_GT(Peak(*clip), 0.05f);  // audible
        EXPECT_LE(Peak(*clip), 1.f);
        // The music leaves the loop here: at 10 s or more it would fail the 2 s limit, and its two
        // ends are compared with each other below.
        if (clip == music) continue;
        EXPECT_LE(clip->Length(), 2.f);
        // Soft edges: no clip starts or stops on a jump.
        EXPECT_LT(std::abs(s.front()), 0.02f);
        EXPECT_LT(std::abs(s.back()), 0.02f);
    }
    EXPECT_GE(music->Length(), 10.f);
    EXPECT_LE(music->Length(), 30.f);
    const auto& m = music->Samples();
    EXPECT_LT(std::abs(m.back() - m.front()), 0.05f);  // the end runs on into the start
}
