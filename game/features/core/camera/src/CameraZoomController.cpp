/*
 * Computes the camera's half height from the screen's safe area and sets it, doing nothing when no
 * camera is assigned.
 */
#include "core/camera/CameraZoomController.h"

#include "engine/ui/Screen.h"

namespace game {

float CameraZoomController::FittedSize(float safeWidth, float safeHeight, float safeBottom,
                                       float screenHeight, float targetWidth, float targetHeight,
                                       float baseOrthoSize) {
    float size = baseOrthoSize;
    if (safeWidth > 0 && safeHeight > 0 && targetHeight > 0) {
        const float aspect = safeWidth / safeHeight;
        const float target = targetWidth / targetHeight;
        // A safe area of 1080 x 2400 has aspect 0.45 against 0.4615 for 9 : 19.5, so 6.5 grows to
        // about 6.667.
        if (target > aspect) size = baseOrthoSize * target / aspect;
    }
    // An inset of 60 on a height of 2400 gives a factor of 1.05.
    if (safeBottom > 0 && screenHeight > 0) size *= 1.0f + 2.0f * safeBottom / screenHeight;
    return size;
}

void CameraZoomController::UpdateCamera() {
    auto* camera = _camera.Get();
    if (!camera) return;
    const engine::render::RectF safeArea = engine::ui::Screen::SafeArea();
    camera->SetOrthographicSize(FittedSize(safeArea.width, safeArea.height, safeArea.y,
                                           static_cast<float>(engine::ui::Screen::Height()), _targetWidth,
                                           _targetHeight, _baseOrthoSize));
}

}  // namespace game
