/*
 * Keeps the banner's picture visible only while its clip plays and game time runs; a pause hides
 * it, and it returns if the clip is still playing afterwards.
 */
#include "core/level/BossIntro.h"

#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace game {

bool BossIntro::IsPlaying() const {
    const auto* animation = _animation.Get();
    return animation && animation->IsPlaying();
}

void BossIntro::OnShow() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* animation = _animation.Get()) animation->Play();
    // Late updates went idle when the previous showing played out, so each showing has to wake
    // them.
    SetLateUpdateIdle(false);
    ShowPicture();
}

void BossIntro::OnLateUpdate() {
    ShowPicture();
    // Played out: nothing changes until the banner is shown again.
    if (!IsPlaying()) SetLateUpdateIdle(true);
}

void BossIntro::ShowPicture() {
    if (auto* picture = _picture.Get()) picture->SetActive(IsPlaying() && engine::Time::TimeScale() > 0);
}

}  // namespace game
