// The bonus burst's worth of the game's effects, over its music, through the real mixing path (the
// mixer device, with SDL's disk driver standing in for a sound card): no sample of what reaches the
// device goes beyond full scale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "core/audio/AudioManager.h"
#include "engine/assets/AssetSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/TestLoop.h"

using namespace game;

namespace {

// What the device was given: 32-bit float samples, as the mixer opens it.
std::vector<float> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}

}  // namespace

TEST(MixHeadroom, ABurstOfEffectsOverTheMusicNeverGoesBeyondFullScale) {
    engine::testkit::TempFolder folder;
    const std::string output = folder.Path() + "/device.raw";
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", output.c_str(), 1), 0);
    {
        engine::testkit::TestLoop loop;
        std::unique_ptr<engine::audio::IAudioBackend> device;
        try {
            device = engine::audio::CreateMixerBackend();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no disk audio driver: " << e.what();
        }
        engine::audio::AudioSystem audio(loop.Loop(), std::move(device));
        auto asset = engine::assets::AssetSystem::Instance().LoadNow(AudioManager::TemplateKey);
        auto manager = std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(asset);
        ASSERT_TRUE(manager);
        manager->Instantiate(loop.GetScene());
        AudioManager* sounds = AudioManager::Instance();
        ASSERT_NE(sounds, nullptr);
        loop.RunFrames(1);  // the music starts
        ASSERT_TRUE(sounds->IsMusicPlaying());

        // The counter breaks, its reward sounds and ten balls leave at once; then they hit pegs at
        // full speed, a sound every few frames, as effect sources come free.
        sounds->PlayPachinkoBonusHitSound();
        sounds->PlayPachinkoBonusBreakSound();
        sounds->PlayPachinkoBonusRewardSound();
        for (int i = 0; i < 10; ++i) sounds->PlayBallLaunchSound();
        for (int frame = 0; frame < 45; ++frame) {
            if (frame % 3 == 0) {
                sounds->PlayBallCollisionSound(1);
                sounds->PlayPachinkoBreakableBreakSound();
                sounds->PlayEquipmentLevelUpSound();
            }
            loop.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // the device plays in real time
        }
        loop.Loop().Shutdown();
    }
    const std::vector<float> samples = ReadSamples(output);
    ASSERT_GT(samples.size(), 44100u) << "the device took less than half a second of sound";
    float peak = 0;
    std::size_t beyond = 0;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
        if (std::abs(s) > 1.0f) ++beyond;
    }
    EXPECT_EQ(beyond, 0u) << "peak " << peak;
    EXPECT_GT(peak, 0.2f) << "the burst should still be loud";
}
