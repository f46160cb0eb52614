#pragma once
// CoreGameplayController: builds one run and tears it down. Initialize loads the
// "GameplaySetupScriptable" settings asset through the run's own asset provider, instantiates the
// camera and the level at the scene root and the interface under the main canvas's main parent,
// makes the run's configuration service and services, bundles them into one CoreGameplayContext
// and calls Init with it on the camera, then the level, then the interface. It also makes sure the
// process's audio manager exists before the level starts (that object outlives the run).
//
// A failed step ends Initialize with its exception, undoing nothing; Dispose (also after a failure)
// undoes what was acquired, newest first, and sets the time scale back to 1 so that no later
// screen or run starts paused. Scene objects go at the end of the frame. Main thread only.
#include <memory>

#include "core/context/CoreGameplayContext.h"
#include "device/DeviceDataProvider.h"
#include "engine/core/DisposableStack.h"
#include "engine/core/IDisposable.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class CoreGameplayController final : public engine::IDisposable,
                                     public std::enable_shared_from_this<CoreGameplayController> {
  public:
    static constexpr const char* CoreGameplaySetupScriptableKey = "GameplaySetupScriptable";

    CoreGameplayController(std::shared_ptr<qmodules::service_locator::AbstractContext> abstractContext,
                           std::shared_ptr<DeviceDataProvider> deviceDataProvider);

    // Builds the run. The controller must be held by a shared_ptr while this runs.
    engine::tasks::Task<void> Initialize(engine::tasks::CancellationToken cancellationToken);

    // The run's context; null until Initialize has completed.
    const std::shared_ptr<game::CoreGameplayContext>& CoreGameplayContext() const {
        return _coreGameplayContext;
    }

    void Run() {}
    void Dispose() override;

  private:
    std::shared_ptr<qmodules::service_locator::AbstractContext> _abstractContext;
    engine::DisposableStack _disposables;
    std::shared_ptr<DeviceDataProvider> _deviceDataProvider;
    std::shared_ptr<IAssetProvider> _assetProvider;
    std::shared_ptr<game::CoreGameplayContext> _coreGameplayContext;
};

}  // namespace game
