/*
 * Plays a clip's effects one after another on the owning object, with a single live EffectPlayback
 * at a time. Each late update feeds the frame time to Run, which hands time left over from a
 * finished step to the next. Effects can call back into this component, so Play, StopPlayback and
 * OnDestroy bump a generation counter, and code that may have run a callback compares it before
 * touching shared state.
 */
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
    auto playback = std::make_shared<EffectPlayback>(
        std::shared_ptr<const Effect>(_playingClip, &_playingClip->steps[0]), Owner(), false);
    // Constructing a playback already applies its first state, which may run a callback that
    // restarts or stops the clip; this newer state must not be overwritten.
    if (generation != _generation) return;
    _playback = std::move(playback);
    // Zero seconds still moves past steps that finished during construction, so leading instant
    // effects take hold in this call.
    Run(0);
}

void ClipAnimation::Stop() {
    ENGINE_ASSERT_MAIN_THREAD();
    StopPlayback(true);
}

void ClipAnimation::StopPlayback(bool notify) {
    ++_generation;
    auto playback = std::move(_playback);
    _playingClip.reset();
    if (playback) playback->Stop(EffectStop::Settle, notify);
}

void ClipAnimation::Run(float seconds) {
    const unsigned generation = _generation;
    while (_playback) {
        auto current = _playback;  // kept alive if a callback restarts the clip
        float left = current->Advance(seconds);
        if (generation != _generation || !current->Finished()) return;
        if (++_step >= _playingClip->steps.size()) {
            _playback.reset();
            _playingClip.reset();
            return;
        }
        auto next = std::make_shared<EffectPlayback>(
            std::shared_ptr<const Effect>(_playingClip, &_playingClip->steps[_step]), Owner(), false);
        if (generation != _generation) return;
        _playback = std::move(next);
        seconds = left;
    }
}

void ClipAnimation::OnLateUpdate() {
    if (_playback) Run(_unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void ClipAnimation::OnHide() {
    StopPlayback(false);
}

void ClipAnimation::OnDestroy() {
    // The object is going: nothing is put back and no callback runs.
    ++_generation;
    _playback.reset();
    _playingClip.reset();
}

}  // namespace engine::render
