#pragma once
// KeyedAssetProvider: one load handle per address key. Concurrent and later requests for a key
// share its handle (the first request starts the load; the others join it). The caller's token is
// consulted only by the request that started the load, once it completes; the load itself is never
// aborted and its asset stays cached.
//
// Dispose cancels the provider's own source (every later or pending request answers null) and
// releases every cached handle one frame later, without waiting; a load that finishes after Dispose
// answers null and its handle is released. Dispose more than once does nothing more. The provider's
// state is shared with its running loads, so it may be destroyed while they run.
#include <memory>
#include <string>
#include <unordered_map>

#include "asset_provider/IAssetProvider.h"
#include "engine/assets/AssetSystem.h"

namespace game {

class KeyedAssetProvider : public IAssetProvider {
  public:
    explicit KeyedAssetProvider(
        engine::assets::AssetSystem& assetSystem = engine::assets::AssetSystem::Instance());

    engine::tasks::Task<std::shared_ptr<engine::assets::Asset>> LoadUntypedAsset(
        std::string address, engine::tasks::CancellationToken cancellationToken) override;
    void Dispose() override;

    bool IsDisposed() const;
    std::size_t CachedCount() const;

  private:
    struct State;
    static engine::tasks::Task<std::shared_ptr<engine::assets::Asset>> Load(
        std::shared_ptr<State> state, std::string address,
        engine::tasks::CancellationToken cancellationToken);
    static engine::tasks::Task<void> ReleaseNextFrame(
        engine::assets::AssetSystem* assetSystem,
        std::vector<std::shared_ptr<engine::assets::LoadHandle>> handles);

    std::shared_ptr<State> _state;
};

}  // namespace game
