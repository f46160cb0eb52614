#include "engine/render/ClipAnimation.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine::render {

AnimationClipPtr MakeClip(std::string name, std::vector<Effect> steps) {
    return std::make_shared<const AnimationClip>(AnimationClip{std::move(name), std::move(steps)});
}

void ClipAnimation::Play() {
    ENGINE_ASSERT_MAIN_THREAD();
    StopPlayback(true);
    if (!_clip || _clip->steps.empty()) return;
    const unsigned generation = ++_generation;
    _playingClip = _clip;
    _step = 0;
    // The step shares the clip's lifetime: no copy of the effect.
    auto playback = std::make_unique<EffectPlayback>(
        std::shared_ptr<const Effect>(_playingClip, &_playingClip->steps[0]), Owner(), false);
    if (generation != _generation) return;
    SetPlayback(std::move(playback));
    Run(0);
}

void ClipAnimation::Stop() {
    ENGINE_ASSERT_MAIN_THREAD();
    StopPlayback(true);
}

void ClipAnimation::SetPlayback(std::unique_ptr<EffectPlayback> playback) {
    if (_playback && _running > 0) _retired.push_back(std::move(_playback));
    _playback = std::move(playback);
    SetLateUpdateIdle(_playback == nullptr);
}

void ClipAnimation::StopPlayback(bool notify) {
    ++_generation;
    _playingClip.reset();
    if (!_playback) return;
    // Stopping may call back into Play or Stop: the playback leaves its slot first.
    EffectPlayback* playback = _playback.get();
    ++_running;
    _retired.push_back(std::move(_playback));
    SetPlayback(nullptr);
    playback->Stop(EffectStop::Settle, notify);
    if (--_running == 0) _retired.clear();
}

void ClipAnimation::Run(float seconds) {
    const unsigned generation = _generation;
    // A callback may restart or stop the clip: the playback it runs in is retired, not freed,
    // until this returns.
    ++_running;
    while (EffectPlayback* current = _playback.get()) {
        float left = current->Advance(seconds);
        if (generation != _generation || !current->Finished()) break;
        if (++_step >= _playingClip->steps.size()) {
            _playingClip.reset();
            SetPlayback(nullptr);
            break;
        }
        auto next = std::make_unique<EffectPlayback>(
            std::shared_ptr<const Effect>(_playingClip, &_playingClip->steps[_step]), Owner(), false);
        if (generation != _generation) break;
        SetPlayback(std::move(next));
        seconds = left;
    }
    if (--_running == 0) _retired.clear();
}

void ClipAnimation::OnLateUpdate() {
    if (!_playback) return;
    const bool real = _unscaledTime || _playback->GetEffect().realTime;
    Run(real ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void ClipAnimation::OnHide() {
    StopPlayback(false);
}

void ClipAnimation::OnDestroy() {
    // The object is going: nothing is put back and no callback runs.
    ++_generation;
    _playingClip.reset();
    SetPlayback(nullptr);
}

}  // namespace engine::render
