#pragma once
// For tests of a load that is still running: while alive, loads of the process's asset system
// complete at the next frame's task phase instead of at once.
#include "engine/assets/AssetSystem.h"

namespace engine::testkit {

class DeferredAssetLoads {
  public:
    DeferredAssetLoads() : _previous(assets::AssetSystem::Instance().Completion()) {
        assets::AssetSystem::Instance().SetCompletion(assets::LoadCompletion::NextFrame);
    }
    ~DeferredAssetLoads() { assets::AssetSystem::Instance().SetCompletion(_previous); }
    DeferredAssetLoads(const DeferredAssetLoads&) = delete;
    DeferredAssetLoads& operator=(const DeferredAssetLoads&) = delete;

  private:
    assets::LoadCompletion _previous;
};

}  // namespace engine::testkit
