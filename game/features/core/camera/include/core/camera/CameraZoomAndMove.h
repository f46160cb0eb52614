#pragma once
// CameraZoomAndMove: the bonus burst's zoom. TriggerZoomAndMove eases the camera's size to
// `zoomInSize` and its object up by `yOffset` over animationDuration, holds for `resetDelay`, and
// eases back to the size and position taken at Init; all in real time, so a time scale of 0 does
// not hold it. A new trigger stops the running one where it stands and starts from there; the
// camera always ends at the values taken at Init. The camera is the one on this object (or, when
// there is none, the first one below it). Main thread only.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class CameraZoomAndMove : public engine::Component {
  public:
    // Seconds of real time of the zoom-in and of the return.
    float animationDuration = 0.1f;

    void Init();
    void TriggerZoomAndMove(float zoomInSize, float yOffset, float resetDelay);
    bool IsAnimating() const { return _currentRoutine != nullptr; }
    float OriginalSize() const { return _originalSize; }
    engine::Vec3 OriginalPosition() const { return _originalPosition; }

  protected:
    void OnDestroy() override;

  private:
    engine::tasks::Task<void> AnimateZoomAndMove(float targetZoom, float yOffset, float resetDelay,
                                                 engine::tasks::CancellationToken token);
    // Eases the size and position from their current values to the targets over animationDuration.
    engine::tasks::Task<void> Ease(float toSize, engine::Vec3 toPosition,
                                   engine::tasks::CancellationToken token);
    void Stop();

    engine::Handle<engine::render::Camera> _camera;
    float _originalSize = 0;
    engine::Vec3 _originalPosition{};
    std::shared_ptr<engine::tasks::CancellationTokenSource> _currentRoutine;
};

}  // namespace game
