/*
 * Caches load handles by address in a State block that running loads co-own. A request goes
 * through Load, which joins the cached handle or starts a new one and waits for it. Cancelling the
 * State's token source is what marks it disposed; Load tests that mark on entry and again after
 * waiting, since Dispose can run in between. Dispose passes copies of the handles to
 * ReleaseNextFrame.
 */
#include "asset_provider/KeyedAssetProvider.h"

#include <exception>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/tasks/Awaiters.h"

namespace game {

using engine::assets::Asset;
using engine::assets::AssetSystem;
using engine::assets::LoadHandle;
using engine::tasks::CancellationToken;
using engine::tasks::Task;

struct KeyedAssetProvider::State {
    explicit State(AssetSystem& system) : assetSystem(&system) {}
    bool IsDisposed() const { return cancellationTokenSource.IsCancellationRequested(); }

    AssetSystem* assetSystem;
    std::unordered_map<std::string, std::shared_ptr<LoadHandle>> cachedObjects;
    engine::tasks::CancellationTokenSource cancellationTokenSource;
};

KeyedAssetProvider::KeyedAssetProvider(AssetSystem& assetSystem)
    : _state(std::make_shared<State>(assetSystem)) {}

Task<std::shared_ptr<Asset>> KeyedAssetProvider::LoadUntypedAsset(std::string address,
                                                                  CancellationToken cancellationToken) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Load is static and takes everything by value: a coroutine keeps its parameters in its own
    // frame, while `this` could dangle across a wait.
    return Load(_state, std::move(address), std::move(cancellationToken));
}

Task<std::shared_ptr<Asset>> KeyedAssetProvider::Load(std::shared_ptr<State> state, std::string address,
                                                      CancellationToken cancellationToken) {
    if (state->IsDisposed()) co_return nullptr;

    if (auto it = state->cachedObjects.find(address); it != state->cachedObjects.end()) {
        std::shared_ptr<LoadHandle> handle = it->second;
        // A finished handle answers without a wait. If its load failed this gives null, whereas
        // requests that were already waiting get the exception from Await.
        if (handle->IsDone()) co_return handle->Result();
        std::shared_ptr<Asset> joined = co_await handle->Await();
        if (state->IsDisposed()) co_return nullptr;
        co_return joined;
    }

    std::shared_ptr<LoadHandle> handle = state->assetSystem->LoadAsync(address);
    state->cachedObjects.emplace(address, handle);  // before the wait, so that later requests join it
    std::shared_ptr<Asset> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await handle->Await();
    } catch (...) {
        // Held back rather than passed on here, so that the release for a disposed provider also
        // happens after a failed load.
        failure = std::current_exception();
    }
    // Disposed while loading: the asset is no longer ours to hand out, and its handle must not
    // outlive the provider whichever of this and the delayed release comes first.
    if (state->IsDisposed()) state->assetSystem->Release(handle);
    // The order decides what the caller sees: a load error first, then its own cancellation, then
    // null for a disposed provider.
    if (failure) std::rethrow_exception(failure);
    cancellationToken.ThrowIfCancellationRequested();
    if (state->IsDisposed()) co_return nullptr;
    co_return loaded;
}

void KeyedAssetProvider::Dispose() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (_state->IsDisposed()) return;
    _state->cancellationTokenSource.Cancel();
    // IsDisposed goes on reading this source, so its cancelled state has to outlast this call.
    _state->cancellationTokenSource.Dispose();
    std::vector<std::shared_ptr<LoadHandle>> handles;
    handles.reserve(_state->cachedObjects.size());
    // The map itself is not emptied, so CachedCount stays the same after Dispose.
    for (const auto& [key, handle] : _state->cachedObjects) handles.push_back(handle);
    engine::tasks::Forget(ReleaseNextFrame(_state->assetSystem, std::move(handles)));
}

// Holds a plain pointer across the wait, so the asset system must outlive that frame.
Task<void> KeyedAssetProvider::ReleaseNextFrame(AssetSystem* assetSystem,
                                                std::vector<std::shared_ptr<LoadHandle>> handles) {
    try {
        co_await engine::tasks::NextFrame();
    } catch (...) {
        // No frame to wait for (shutdown, or no loop): release now rather than never.
    }
    // Load may have released the same handle already, so Release has to accept a second call.
    for (const auto& handle : handles) assetSystem->Release(handle);
}

bool KeyedAssetProvider::IsDisposed() const {
    return _state->IsDisposed();
}

std::size_t KeyedAssetProvider::CachedCount() const {
    return _state->cachedObjects.size();
}

}  // namespace game
