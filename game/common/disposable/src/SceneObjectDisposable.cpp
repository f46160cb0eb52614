/*
 * Resolves the handle at each call and asks the object's own scene to destroy it.
 */
#include "disposable/SceneObjectDisposable.h"

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"

namespace game {

void SceneObjectDisposable::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (engine::SceneObject* object = _instance.Get()) object->GetScene().Destroy(object);
}

}  // namespace game
