/*
 * Turns string keys into assets, from loaders registered in code or from embedded settings files.
 * LoadAsync makes a handle, and Complete fills it with a result or an error, either at once or in
 * the next frame as _completion says. Each LoadAsync adds to the live-handle count, and the first
 * Release of a handle takes it off again.
 */
#include "engine/assets/AssetSystem.h"

#include <stdexcept>

#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/tasks/Awaiters.h"

namespace engine::assets {

AssetSystem& AssetSystem::Instance() {
    static AssetSystem system;
    return system;
}

void AssetSystem::RegisterTemplate(const std::string& key, ObjectBuilder builder) {
    _loaders[key] = [key, builder = std::move(builder)] {
        // The builder is copied, not moved, so the loader can run again; each load makes a
        // separate template.
        auto t = std::make_shared<ObjectTemplate>(builder);
        t->SetKey(key);
        return std::static_pointer_cast<Asset>(t);
    };
}

void AssetSystem::RegisterLoader(const std::string& key, Loader loader) {
    _loaders[key] = std::move(loader);
}

bool AssetSystem::HasKey(const std::string& key) const {
    // The settings file is not parsed here, so a key that exists may still fail to load.
    return _loaders.count(key) > 0 || EmbeddedFiles::Find("settings/" + key + ".json").has_value();
}

std::shared_ptr<Asset> AssetSystem::LoadNow(const std::string& key) {
    // A registered loader wins over a settings file with the same key.
    if (auto it = _loaders.find(key); it != _loaders.end()) return it->second();
    if (EmbeddedFiles::Find("settings/" + key + ".json")) return SettingsRegistry::Instance().Load(key);
    throw std::runtime_error("Invalid key '" + key + "'");
}

std::shared_ptr<LoadHandle> AssetSystem::LoadAsync(const std::string& key) {
    auto handle = std::make_shared<LoadHandle>(key);
    ++_liveHandles;
    if (_completion == LoadCompletion::NextFrame) {
        tasks::Forget(CompleteNextFrame(handle));
    } else {
        Complete(*handle);
    }
    return handle;
}

tasks::Task<void> AssetSystem::CompleteNextFrame(std::shared_ptr<LoadHandle> handle) {
    try {
        // Cancellation is swallowed so that Complete still runs; otherwise the handle would never
        // finish and its awaiters would hang.
        co_await tasks::NextFrame();
    } catch (const tasks::OperationCanceledException&) {
        // Shutting down: the load fails like any other.
    }
    Complete(*handle);
}

void AssetSystem::Complete(LoadHandle& handle) {
    handle._done = true;
    try {
        const tasks::Scheduler* scheduler = tasks::Scheduler::Current();
        if (scheduler && scheduler->IsShutDown()) throw tasks::OperationCanceledException();
        // The handle's own fields are set before the completion is signalled, so code woken by it
        // finds them filled.
        handle._result = LoadNow(handle._key);
        handle._completion.TrySetResult(handle._result);
    } catch (...) {
        handle._error = std::current_exception();
        handle._completion.TrySetException(handle._error);
    }
}

void AssetSystem::Release(const std::shared_ptr<LoadHandle>& handle) {
    if (!handle || handle->_released) return;
    handle->_released = true;
    --_liveHandles;
}

void AssetSystem::Reset() {
    _loaders.clear();
    _liveHandles = 0;
}

}  // namespace engine::assets
