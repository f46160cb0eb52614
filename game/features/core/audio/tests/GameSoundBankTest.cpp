#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/audio/AudioManager.h"
#include "core/audio/GameSoundBank.h"
#include "engine/assets/AssetSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/TestLoop.h"

using namespace game;

namespace {

float Peak(const engine::audio::AudioClip& clip) {
    float peak = 0;
    for (float s : clip.Samples()) peak = std::max(peak, std::abs(s));
    return peak;
}

}  // namespace

TEST(GameSoundBank, Hello) {
    engine::testkit::TestLoop loop;
    engine::audio::AudioSystem audio(loop.Loop(), engine::audio::CreateSilentBackend());
    // The run's manager comes from its template, with every sound and the music filled in.
    auto& assets = engine::assets::AssetSystem::Instance();
    auto manager =
        std::dynamic_pointer_cast<engine::assets::ObjectTemplate>(assets.LoadNow(AudioManager::TemplateKey));
    ASSERT_TRUE(manager);
    manager->Instantiate(loop.GetScene());
    ASSERT_NE(AudioManager::Instance(), nullptr);
    loop.RunFrames(1);
    EXPECT_TRUE(AudioManager::Instance()->IsMusicPlaying());
}
