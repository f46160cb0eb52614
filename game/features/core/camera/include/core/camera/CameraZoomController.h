#pragma once
// CameraZoomController: fits the orthographic camera once, at Init, to the screen's safe area. At
// the reference aspect (9 : 19.5) or wider the camera shows _baseOrthoSize (half height); a
// narrower safe area grows the size so that the reference width still fits; a bottom inset grows it
// further by 1 + 2 x inset / screen height. Later changes of the screen are not followed. Main
// thread only.
#include "engine/core/Component.h"
#include "engine/core/MainThread.h"
#include "engine/render/Camera.h"

namespace game {

class CameraZoomController : public engine::Component {
  public:
    // The size the fit gives for a safe area (pixels) on a screen of `screenHeight` pixels.
    static float FittedSize(float safeWidth, float safeHeight, float safeBottom, float screenHeight,
                            float targetWidth, float targetHeight, float baseOrthoSize);

    void Init() {
        ENGINE_ASSERT_MAIN_THREAD();
        UpdateCamera();
    }

    // Set by the template.
    engine::Handle<engine::render::Camera> _camera;
    float _targetWidth = 9.0f;
    float _targetHeight = 19.5f;
    float _baseOrthoSize = 6.5f;

  private:
    void UpdateCamera();
};

}  // namespace game
