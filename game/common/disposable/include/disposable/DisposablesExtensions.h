#pragma once
// One-line helpers that acquire and register for disposal in one expression:
//   auto provider = AddToDisposables(factory.Create(), _disposables);
//   auto canvas = AddToDisposables(canvasTemplate->Instantiate(), _disposables);
//   AddDisposable(_disposables, [this] { _button->RemoveListener(...); });
// Each pushes onto the given stack and hands back what it was given.
#include <concepts>
#include <functional>
#include <memory>

#include "disposable/AssetReferenceDisposable.h"
#include "disposable/Disposable.h"
#include "disposable/SceneObjectDisposable.h"
#include "engine/core/DisposableStack.h"

namespace game {

// Pushes the disposable itself.
template <class T>
requires std::derived_from<T, engine::IDisposable> std::shared_ptr<T> AddToDisposables(
    std::shared_ptr<T> disposable, engine::DisposableStack& stack) {
    stack.Push(disposable);
    return disposable;
}

// Pushes a SceneObjectDisposable of the instance.
inline engine::Handle<engine::SceneObject> AddToDisposables(engine::Handle<engine::SceneObject> instance,
                                                            engine::DisposableStack& stack) {
    stack.Push(std::make_shared<SceneObjectDisposable>(instance));
    return instance;
}

// Pushes a Disposable over the callback.
inline void AddDisposable(engine::DisposableStack& stack, std::function<void()> onDispose) {
    stack.Push(std::make_shared<Disposable>(std::move(onDispose)));
}

// Pushes an AssetReferenceDisposable of the load handle.
inline std::shared_ptr<engine::assets::LoadHandle> AddDisposable(
    std::shared_ptr<engine::assets::LoadHandle> assetReferenceInstance, engine::DisposableStack& stack) {
    stack.Push(std::make_shared<AssetReferenceDisposable>(assetReferenceInstance));
    return assetReferenceInstance;
}

}  // namespace game
