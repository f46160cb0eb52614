#pragma once
// AssetReferenceDisposable: releases an asset loaded through a load handle of the asset system.
// Releasing twice is harmless (the asset system ignores a released handle). Main thread only.
#include <memory>

#include "engine/assets/AssetSystem.h"
#include "engine/core/IDisposable.h"
#include "engine/core/MainThread.h"

namespace game {

class AssetReferenceDisposable final : public engine::IDisposable {
  public:
    explicit AssetReferenceDisposable(
        std::shared_ptr<engine::assets::LoadHandle> assetReference,
        engine::assets::AssetSystem& assetSystem = engine::assets::AssetSystem::Instance())
        : _assetReference(std::move(assetReference)), _assetSystem(&assetSystem) {}

    void Dispose() override {
        ENGINE_ASSERT_MAIN_THREAD();
        _assetSystem->Release(_assetReference);
    }

  private:
    std::shared_ptr<engine::assets::LoadHandle> _assetReference;
    engine::assets::AssetSystem* _assetSystem;
};

}  // namespace game
