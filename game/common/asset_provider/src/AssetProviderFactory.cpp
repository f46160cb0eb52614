#include "asset_provider/AssetProviderFactory.h"

#include "asset_provider/KeyedAssetProvider.h"

namespace game {

std::shared_ptr<IAssetProvider> AssetProviderFactory::Create() const {
    return std::make_shared<KeyedAssetProvider>(*_assetSystem);
}

}  // namespace game
