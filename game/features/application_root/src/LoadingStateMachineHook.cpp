/*
 * Covers state changes with a loading screen: the screen is shown before the old state exits and
 * hidden after the new one has entered. Initialize has to load and instantiate the screen first;
 * until then the hooks find an empty handle and complete at once, so transitions run uncovered.
 */
#include "application_root/LoadingStateMachineHook.h"

#include <stdexcept>

#include "engine/assets/Asset.h"
#include "engine/core/Scene.h"

namespace game {

using namespace qmodules::runtime_state_machine;

engine::tasks::Task<void> LoadingStateMachineHook::Initialize(
    engine::SceneObject* loadingScreenParent, std::shared_ptr<AssetProviderFactory> assetProviderFactory,
    engine::tasks::CancellationToken cancellationToken) {
    _assetProvider = assetProviderFactory->Create();
    auto provider = _assetProvider;
    // The raw pointer is turned into a handle before the wait, since the parent object may be
    // destroyed while the asset loads.
    auto parent = loadingScreenParent ? loadingScreenParent->Self() : engine::Handle<engine::SceneObject>();
    auto screenTemplate =
        co_await provider->LoadAsset<engine::assets::ObjectTemplate>(LoadingScreenKey, cancellationToken);
    if (!screenTemplate) throw std::runtime_error("\"LoadingScreen\" could not be loaded");
    auto instance = screenTemplate->Instantiate(parent.Get());
    _loadingScreen = instance->GetComponent<LoadingScreen>();
}

engine::tasks::Task<void> LoadingStateMachineHook::OnBeforeEnter(HookEnterPayload,
                                                                 engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> LoadingStateMachineHook::OnAfterEnter(
    HookEnterPayload, engine::tasks::CancellationToken cancellationToken) {
    // The screen's own task is returned, so whoever awaits this hook also waits for the whole
    // fade.
    if (auto* screen = _loadingScreen.Get()) return screen->Hide(std::move(cancellationToken));
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> LoadingStateMachineHook::OnBeforeExit(
    HookExitPayload, engine::tasks::CancellationToken cancellationToken) {
    if (auto* screen = _loadingScreen.Get()) return screen->Show(std::move(cancellationToken));
    return engine::tasks::CompletedTask();
}

engine::tasks::Task<void> LoadingStateMachineHook::OnAfterExit(HookExitPayload,
                                                               engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

void LoadingStateMachineHook::Dispose() {
    // The instance is destroyed before the provider that loaded its template is disposed. Both
    // checks let Dispose run when Initialize never started or failed part-way.
    if (auto* screen = _loadingScreen.Get()) screen->GetScene().Destroy(screen->OwnerHandle());
    if (_assetProvider) _assetProvider->Dispose();
}

}  // namespace game
