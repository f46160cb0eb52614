#pragma once
// Loaded assets: object templates, settings assets, sprites, clips. All derive from Asset so that
// the loader can hand them out untyped and callers cast to what they asked for.
#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace engine::assets {

class Asset {
  public:
    virtual ~Asset() = default;
    const std::string& Key() const { return _key; }
    void SetKey(std::string key) { _key = std::move(key); }

  private:
    std::string _key;
};

// An object template: a registered builder that creates an object tree and sets its components'
// fields. Instantiating runs the builder and then the creation and show hooks of the new tree.
class ObjectTemplate final : public Asset {
  public:
    explicit ObjectTemplate(ObjectBuilder builder) : _builder(std::move(builder)) {}
    Handle<SceneObject> Instantiate(Scene& scene, SceneObject* parent = nullptr) const {
        return scene.Instantiate(_builder, parent);
    }
    Handle<SceneObject> Instantiate(SceneObject* parent = nullptr) const {
        return Instantiate(parent ? parent->GetScene() : *Scene::Current(), parent);
    }

  private:
    ObjectBuilder _builder;
};

}  // namespace engine::assets
