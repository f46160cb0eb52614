#pragma once
// CameraShake: shakes its own node for a while. Each frame of a shake the node's local position is
// the position it had when the shake started plus a uniform random offset of up to `magnitude` on
// x and y; the shake lasts until the scaled time consumed (times `damping`) reaches `duration`, so
// it holds while the time scale is 0. A new shake first puts the node back and then starts over; the
// node always ends where the shake found it. A shake stops with its component. Main thread only.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class CameraShake : public engine::Component {
  public:
    void Init();
    void ShakeCamera(float magnitude, float duration, float damping);
    bool IsShaking() const { return _shakeRoutine != nullptr; }

  protected:
    void OnDestroy() override;

  private:
    engine::tasks::Task<void> Shake(float magnitude, float duration, float damping,
                                    engine::tasks::CancellationToken token);
    void StopShake();

    engine::Handle<engine::SceneObject> _camNode;
    engine::Vec3 _originalPos{};
    std::shared_ptr<engine::tasks::CancellationTokenSource> _shakeRoutine;
};

}  // namespace game
