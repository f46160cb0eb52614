#pragma once
// The catalogue of address keys and the loader behind it. A key names an object template (a
// registered builder), an asset made by a registered loader (sprites, clips, ...) or a settings
// asset (assets/settings/<key>.json). Everything the catalogue holds is in memory, so a load
// completes inside LoadAsync: waiting a frame per load made start-up take a frame per step. A
// system made with LoadCompletion::NextFrame completes its loads at the next frame's task phase
// instead, for tests of a load that is still running. Each live handle holds a reference until
// released.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/tasks/CompletionSource.h"
#include "engine/tasks/Task.h"

namespace engine::assets {

class LoadHandle {
  public:
    explicit LoadHandle(std::string key) : _key(std::move(key)) {}
    const std::string& Key() const { return _key; }
    bool IsDone() const { return _done; }
    bool IsReleased() const { return _released; }
    // The loaded asset; null until done, or after a failed load.
    const std::shared_ptr<Asset>& Result() const { return _result; }
    std::exception_ptr Error() const { return _error; }
    // Completes with the asset, or fails with the load's error.
    tasks::Task<std::shared_ptr<Asset>> Await() const { return _completion.GetTask(); }

  private:
    friend class AssetSystem;
    std::string _key;
    bool _done = false;
    bool _released = false;
    std::shared_ptr<Asset> _result;
    std::exception_ptr _error;
    tasks::CompletionSource<std::shared_ptr<Asset>> _completion;
};

enum class LoadCompletion { Immediate, NextFrame };

class AssetSystem {
  public:
    using Loader = std::function<std::shared_ptr<Asset>()>;

    explicit AssetSystem(LoadCompletion completion = LoadCompletion::Immediate) : _completion(completion) {}
    static AssetSystem& Instance();

    LoadCompletion Completion() const { return _completion; }
    void SetCompletion(LoadCompletion completion) { _completion = completion; }

    void RegisterTemplate(const std::string& key, ObjectBuilder builder);
    void RegisterLoader(const std::string& key, Loader loader);
    bool HasKey(const std::string& key) const;

    // Starts a load, complete on return (or at the next frame's task phase, see LoadCompletion).
    // An unknown key fails the load with std::runtime_error("Invalid key '<key>'"); so does a load
    // after the frame loop's scheduler has shut down, with OperationCanceledException.
    std::shared_ptr<LoadHandle> LoadAsync(const std::string& key);
    void Release(const std::shared_ptr<LoadHandle>& handle);
    int LiveHandleCount() const { return _liveHandles; }

    // Synchronous load for tools and tests; throws for an unknown key.
    std::shared_ptr<Asset> LoadNow(const std::string& key);
    // Forgets every registration (tests).
    void Reset();

  private:
    tasks::Task<void> CompleteNextFrame(std::shared_ptr<LoadHandle> handle);
    void Complete(LoadHandle& handle);

    std::map<std::string, Loader> _loaders;
    LoadCompletion _completion;
    int _liveHandles = 0;
};

}  // namespace engine::assets
