#pragma once
// MainCanvas: the component on the root of the "MainCanvas" template; it tells where screens go.
// Its fields are set by the template.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace game {

class MainCanvas final : public engine::Component {
  public:
    engine::Handle<engine::SceneObject> _uiCamera;
    engine::Handle<engine::SceneObject> _backgroundParent;
    engine::Handle<engine::SceneObject> _mainParent;
    engine::Handle<engine::SceneObject> _loadingParent;

    engine::SceneObject* UICamera() const { return _uiCamera.Get(); }
    engine::SceneObject* BackgroundParent() const { return _backgroundParent.Get(); }
    engine::SceneObject* MainParent() const { return _mainParent.Get(); }
    engine::SceneObject* LoadingParent() const { return _loadingParent.Get(); }
};

}  // namespace game
