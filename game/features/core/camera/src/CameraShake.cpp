#include "core/camera/CameraShake.h"

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tasks/Awaiters.h"

namespace game {

void CameraShake::Init() {
    ENGINE_ASSERT_MAIN_THREAD();
    _camNode = OwnerHandle();
}

void CameraShake::ShakeCamera(float magnitude, float duration, float damping) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_camNode) _camNode = OwnerHandle();
    if (_shakeRoutine) {
        StopShake();
        _camNode->GetTransform().SetLocalPosition(_originalPos);
    }
    auto source = engine::tasks::CancellationTokenSource::CreateLinked({DestroyCancellationToken()});
    _shakeRoutine = source;
    engine::tasks::Forget(Shake(magnitude, duration, damping, source->Token()));
    // A shake that ended at once (duration 0) has already cleared the routine.
}

engine::tasks::Task<void> CameraShake::Shake(float magnitude, float duration, float damping,
                                             engine::tasks::CancellationToken token) {
    engine::Transform& node = _camNode->GetTransform();
    _originalPos = node.LocalPosition();
    float remaining = duration;
    while (remaining > 0) {
        const float r1 = engine::Random::Value();
        const float r2 = engine::Random::Value();
        node.SetLocalPosition(_originalPos +
                              engine::Vec3{(2 * r1 - 1) * magnitude, (2 * r2 - 1) * magnitude, 0});
        remaining -= engine::Time::DeltaTime() * damping;
        // A stopped or destroyed shake ends here, without touching the node again.
        co_await engine::tasks::NextFrame(token);
    }
    node.SetLocalPosition(_originalPos);
    _shakeRoutine.reset();
}

void CameraShake::StopShake() {
    // Moved out first: cancelling resumes the routine inline, and it must not see itself as current.
    auto running = std::move(_shakeRoutine);
    if (running) running->Cancel();
}

void CameraShake::OnDestroy() {
    StopShake();
}

}  // namespace game
