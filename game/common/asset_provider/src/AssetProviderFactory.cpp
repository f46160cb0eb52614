/*
 * Builds a fresh provider per call over the factory's asset system, so no two share a cache.
 */
#include "asset_provider/AssetProviderFactory.h"

#include "asset_provider/KeyedAssetProvider.h"
#include "engine/core/MainThread.h"

namespace game {

std::shared_ptr<IAssetProvider> AssetProviderFactory::Create() const {
    ENGINE_ASSERT_MAIN_THREAD();
    return std::make_shared<KeyedAssetProvider>(*_assetSystem);
}

}  // namespace game
