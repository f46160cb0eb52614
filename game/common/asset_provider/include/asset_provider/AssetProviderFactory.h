#pragma once
// AssetProviderFactory: makes a new, empty KeyedAssetProvider on every Create(), over the asset
// system given to the constructor (the process's own by default). Main thread only.
#include <memory>

#include "asset_provider/IAssetProvider.h"
#include "engine/assets/AssetSystem.h"

namespace game {

class AssetProviderFactory final {
  public:
    explicit AssetProviderFactory(
        engine::assets::AssetSystem& assetSystem = engine::assets::AssetSystem::Instance())
        : _assetSystem(&assetSystem) {}

    std::shared_ptr<IAssetProvider> Create() const;

  private:
    engine::assets::AssetSystem* _assetSystem;
};

}  // namespace game
