#pragma once
// CoreGameplayCamera: the root component of the run's camera (template "CoreGameplayCamera"), at
// the scene root. It draws the world (board, combat strip, backdrop) through an orthographic camera
// centred on the world origin: at 9 : 19.5 the view is 6 units wide and 13 high (y from -6.5 to
// 6.5). Init fits the camera to the safe area, then readies the shake and the bonus zoom, which the
// bonus counter reaches through CameraShake() and CameraZoomAndMove(). Main thread only.
#include "core/camera/CameraShake.h"
#include "core/camera/CameraZoomAndMove.h"
#include "core/camera/CameraZoomController.h"
#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace game {

class CoreGameplayContext;

class CoreGameplayCamera : public engine::Component {
  public:
    // Called first among the run's Init calls; the context is not used.
    void Init(const CoreGameplayContext& context);

    game::CameraShake* CameraShake() const { return _cameraShake.Get(); }
    game::CameraZoomAndMove* CameraZoomAndMove() const { return _cameraZoomAndMove.Get(); }
    game::CameraZoomController* CameraZoomController() const { return _cameraZoomController.Get(); }
    // The camera that draws the world.
    engine::render::Camera* Camera() const;

    // Set by the template.
    engine::Handle<game::CameraZoomController> _cameraZoomController;
    engine::Handle<game::CameraShake> _cameraShake;
    engine::Handle<game::CameraZoomAndMove> _cameraZoomAndMove;
};

}  // namespace game
