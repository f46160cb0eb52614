#pragma once
// SceneObjectDisposable: destroys a scene object that its owner instantiated. Destruction is the
// scene's deferred one (the object goes at the end of the frame); an object already destroyed is
// left alone. Holds only a handle, never the object. Main thread only.
#include "engine/core/Handle.h"
#include "engine/core/IDisposable.h"
#include "engine/core/SceneObject.h"

namespace game {

class SceneObjectDisposable final : public engine::IDisposable {
  public:
    explicit SceneObjectDisposable(engine::Handle<engine::SceneObject> instance)
        : _instance(std::move(instance)) {}

    void Dispose() override;
    // The object it destroys (null once destroyed).
    const engine::Handle<engine::SceneObject>& Instance() const { return _instance; }

  private:
    engine::Handle<engine::SceneObject> _instance;
};

}  // namespace game
