#pragma once
// LoadingStateMachineHook: fades the loading overlay in before a root state is left and out after
// the next one has been entered. It owns the overlay and an asset provider of its own.
#include <memory>

#include "application_root/LoadingScreen.h"
#include "asset_provider/AssetProviderFactory.h"
#include "asset_provider/IAssetProvider.h"
#include "engine/core/IDisposable.h"
#include "runtime_state_machine/api/IStateMachineHook.h"

namespace game {

class LoadingStateMachineHook final : public qmodules::runtime_state_machine::IStateMachineHook,
                                      public engine::IDisposable {
  public:
    static constexpr const char* LoadingScreenKey = "LoadingScreen";

    // Loads "LoadingScreen" and instantiates it under `loadingScreenParent`.
    engine::tasks::Task<void> Initialize(engine::SceneObject* loadingScreenParent,
                                         std::shared_ptr<AssetProviderFactory> assetProviderFactory,
                                         engine::tasks::CancellationToken cancellationToken);

    engine::tasks::Task<void> OnBeforeEnter(qmodules::runtime_state_machine::HookEnterPayload payload,
                                            engine::tasks::CancellationToken cancellationToken) override;
    engine::tasks::Task<void> OnAfterEnter(qmodules::runtime_state_machine::HookEnterPayload payload,
                                           engine::tasks::CancellationToken cancellationToken) override;
    engine::tasks::Task<void> OnBeforeExit(qmodules::runtime_state_machine::HookExitPayload payload,
                                           engine::tasks::CancellationToken cancellationToken) override;
    engine::tasks::Task<void> OnAfterExit(qmodules::runtime_state_machine::HookExitPayload payload,
                                          engine::tasks::CancellationToken cancellationToken) override;
    void Dispose() override;

    LoadingScreen* Screen() const { return _loadingScreen.Get(); }

  private:
    std::shared_ptr<IAssetProvider> _assetProvider;
    engine::Handle<LoadingScreen> _loadingScreen;
};

}  // namespace game
