// The "CoreGameplayCamera" template: the root carries the bonus zoom (it moves the whole rig), its
// child the camera, the fit and the shake (the shake offsets the camera from the rig).
#include "core/camera/CoreGameplayCamera.h"
#include "core/data/GameplayTemplates.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Scene.h"
#include "palette/Palette.h"

namespace game {
namespace {

engine::Handle<engine::SceneObject> BuildCoreGameplayCamera(engine::Scene& scene,
                                                            engine::SceneObject* parent) {
    auto root = scene.CreateObject("CoreGameplayCamera", parent);
    auto rig = root->AddComponent<CoreGameplayCamera>();
    auto zoomAndMove = root->AddComponent<CameraZoomAndMove>();
    zoomAndMove->animationDuration = 0.1f;

    auto cameraObject = scene.CreateObject("GameplayCamera", root.Get());
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(palette::Night);
    camera->SetDepth(0);
    auto zoom = cameraObject->AddComponent<CameraZoomController>();
    zoom->_camera = camera;
    zoom->_targetWidth = 9.0f;
    zoom->_targetHeight = 19.5f;
    zoom->_baseOrthoSize = 6.5f;
    auto shake = cameraObject->AddComponent<CameraShake>();

    rig->_cameraZoomController = zoom;
    rig->_cameraShake = shake;
    rig->_cameraZoomAndMove = zoomAndMove;
    return root;
}

const bool kRegistered = [] {
    engine::assets::AssetSystem::Instance().RegisterTemplate(GameplayTemplates::CameraTemplateKey,
                                                             BuildCoreGameplayCamera);
    return true;
}();

}  // namespace
}  // namespace game
