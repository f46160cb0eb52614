#include "disposable/SceneObjectDisposable.h"

#include "engine/core/Scene.h"

namespace game {

void SceneObjectDisposable::Dispose() {
    if (engine::SceneObject* object = _instance.Get()) object->GetScene().Destroy(object);
}

}  // namespace game
