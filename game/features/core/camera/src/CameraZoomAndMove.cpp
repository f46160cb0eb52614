/*
 * Runs the zoom as one coroutine at a time, timed by the real-time clock. Init must come first,
 * since it records the size and position that the routine returns to. A trigger cancels the
 * routine in progress and starts one that eases in, holds and eases back. A cancelled routine
 * leaves the camera where it stood, so the next one eases on from there.
 */
#include "core/camera/CameraZoomAndMove.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void CameraZoomAndMove::Init() {
    ENGINE_ASSERT_MAIN_THREAD();
    _camera = GetComponent<engine::render::Camera>();
    if (!_camera) _camera = Owner().GetComponentInChildren<engine::render::Camera>(true);
    _originalSize = _camera ? _camera->GetOrthographicSize() : 0.0f;
    _originalPosition = GetTransform().Position();
}

void CameraZoomAndMove::TriggerZoomAndMove(float zoomInSize, float yOffset, float resetDelay) {
    ENGINE_ASSERT_MAIN_THREAD();
    Stop();
    auto source = engine::tasks::CancellationTokenSource::CreateLinked({DestroyCancellationToken()});
    // Stored before the routine starts, because the routine runs at once up to its first wait and
    // clears this field when it ends.
    _currentRoutine = source;
    engine::tasks::Forget(AnimateZoomAndMove(zoomInSize, yOffset, resetDelay, source->Token()));
}

engine::tasks::Task<void> CameraZoomAndMove::Ease(float toSize, engine::Vec3 toPosition,
                                                  engine::tasks::CancellationToken token) {
    const float fromSize = _camera ? _camera->GetOrthographicSize() : 0.0f;
    const engine::Vec3 fromPosition = GetTransform().Position();
    const double t0 = engine::Time::RealtimeSinceStartup();
    // Progress is linear: from size 6.5 to 3 over 0.1 s, the size at 0.05 s is 4.75. A duration of
    // 0 skips the loop, and with it the division, and goes straight to the targets.
    while (engine::Time::RealtimeSinceStartup() < t0 + animationDuration) {
        const float p = static_cast<float>((engine::Time::RealtimeSinceStartup() - t0) / animationDuration);
        if (_camera) _camera->SetOrthographicSize(fromSize + p * (toSize - fromSize));
        GetTransform().SetPosition(fromPosition + (toPosition - fromPosition) * p);
        co_await engine::tasks::NextFrame(token);
    }
    if (_camera) _camera->SetOrthographicSize(toSize);
    GetTransform().SetPosition(toPosition);
}

engine::tasks::Task<void> CameraZoomAndMove::AnimateZoomAndMove(float targetZoom, float yOffset,
                                                                float resetDelay,
                                                                engine::tasks::CancellationToken token) {
    // Measured from the position taken at Init, not the current one, so that repeated triggers do
    // not add up their offsets.
    const engine::Vec3 targetPos = _originalPosition + engine::Vec3{0, yOffset, 0};
    co_await Ease(targetZoom, targetPos, token);
    auto hold = engine::tasks::Delay(resetDelay, engine::tasks::DelayType::Realtime, token);
    co_await hold;
    co_await Ease(_originalSize, _originalPosition, token);
    _currentRoutine.reset();
}

void CameraZoomAndMove::Stop() {
    auto running = std::move(_currentRoutine);
    if (running) running->Cancel();
}

void CameraZoomAndMove::OnDestroy() {
    Stop();
}

}  // namespace game
