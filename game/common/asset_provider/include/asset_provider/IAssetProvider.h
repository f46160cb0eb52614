#pragma once
// IAssetProvider: typed loading of assets by address key for one owner, who disposes it at its end
// to release everything it loaded. LoadAsset<T> completes with the asset as T, or null when the
// asset is not a T or the provider has been disposed (callers treat null as nothing loaded). It fails
// with the asset system's error for a failed load, and with OperationCanceledException when the
// caller's token was cancelled while the load ran. Main thread only; loads resume on the frame loop.
#include <concepts>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/IDisposable.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class IAssetProvider : public engine::IDisposable {
  public:
    template <class T>
    requires std::derived_from<T, engine::assets::Asset> engine::tasks::Task<std::shared_ptr<T>> LoadAsset(
        std::string address, engine::tasks::CancellationToken cancellationToken = {}) {
        // Touches `this` only before its first wait, so the provider may go away while this runs.
        std::shared_ptr<engine::assets::Asset> asset =
            co_await LoadUntypedAsset(std::move(address), std::move(cancellationToken));
        co_return std::dynamic_pointer_cast<T>(std::move(asset));
    }

    // LoadAsset without the cast: the asset as loaded, or null.
    virtual engine::tasks::Task<std::shared_ptr<engine::assets::Asset>> LoadUntypedAsset(
        std::string address, engine::tasks::CancellationToken cancellationToken) = 0;
};

}  // namespace game
