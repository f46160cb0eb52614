#include "core/camera/CoreGameplayCamera.h"

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace game {

void CoreGameplayCamera::Init(const CoreGameplayContext&) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (auto* zoom = _cameraZoomController.Get()) zoom->Init();
    if (auto* shake = _cameraShake.Get()) shake->Init();
    // After the fit, so that the bonus zoom returns to the fitted size.
    if (auto* zoomAndMove = _cameraZoomAndMove.Get()) zoomAndMove->Init();
}

engine::render::Camera* CoreGameplayCamera::Camera() const {
    return Owner().GetComponentInChildren<engine::render::Camera>(true).Get();
}

}  // namespace game
