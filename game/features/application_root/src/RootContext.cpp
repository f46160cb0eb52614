/*
 * Fills the application context in a fixed order: the environment, the outside libraries, what
 * each processor registers, and last the frame's own objects. Later steps can therefore look up
 * what earlier ones have set. Bad input is reported by throwing, which leaves the context partly
 * filled, so a caller should drop it after a failure. LoadProcessors turns settings keys into the
 * processor list that the composition takes.
 */
#include "application_root/RootContext.h"

#include <stdexcept>

#include "asset_provider/AssetProviderFactory.h"
#include "component_tracker/ComponentTracker.h"
#include "device/DeviceDataProvider.h"
#include "engine/assets/SettingsAsset.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "timer/TimerHandler.h"

namespace game {

using qmodules::service_locator::ScriptableContextProcessor;
using qmodules::service_locator::ServiceLocatorContext;

void RootContext::PrepareApplicationContext(ServiceLocatorContext& applicationContext,
                                            const ProcessorList& processors,
                                            std::shared_ptr<engine::platform::Environment> environment,
                                            const ServiceLibraries& libraries) {
    PrepareEnvironment(applicationContext, std::move(environment));
    PrepareLibraries(applicationContext, libraries);
    // Processors run in list order and can already find the environment and the libraries. The
    // asset provider factory, the timer handler and the component tracker are set only after this
    // loop.
    for (std::size_t i = 0; i < processors.size(); ++i) {
        // With three entries and the second one null, entry 0 has already run when the error names
        // entry 1; entry 2 is never reached.
        if (!processors[i]) {
            throw std::invalid_argument("Context processor entry " + std::to_string(i) + " is not set");
        }
        processors[i]->PrefillContext(applicationContext);
    }
    PrepareZeroDependentElements(applicationContext);
    PrepareDependentElements(applicationContext);
}

void RootContext::PrepareEnvironment(ServiceLocatorContext& applicationContext,
                                     std::shared_ptr<engine::platform::Environment> environment) {
    if (!environment) throw std::invalid_argument("The application context needs an environment");
    applicationContext.Set(std::move(environment));
}

void RootContext::PrepareLibraries(ServiceLocatorContext& applicationContext,
                                   const ServiceLibraries& libraries) {
    // Each library is tested on its own, so a partial set is accepted: with only consent given,
    // just that one is registered.
    if (libraries.attribution) applicationContext.Set(libraries.attribution);
    if (libraries.consent) applicationContext.Set(libraries.consent);
    if (libraries.adMediation) applicationContext.Set(libraries.adMediation);
    if (libraries.adQuality) applicationContext.Set(libraries.adQuality);
}

// These three take nothing from the context, so they are built at once. RootGameController takes
// all of them from it and cannot start without the asset provider factory.
void RootContext::PrepareZeroDependentElements(ServiceLocatorContext& applicationContext) {
    auto assetProviderFactory = std::make_shared<AssetProviderFactory>();
    auto timerHandler = std::make_shared<TimerHandler>();
    auto componentTracker = std::make_shared<ComponentTracker>();
    applicationContext.Set(assetProviderFactory);
    applicationContext.Set(timerHandler);
    applicationContext.Set(componentTracker);
}

void RootContext::PrepareDependentElements(ServiceLocatorContext& applicationContext) {
    // A factory is used because the provider needs PersistentStorage: the lookup happens when the
    // factory runs, on the context passed to it, and not while this method runs.
    applicationContext.SetFactory<DeviceDataProvider>(
        [](qmodules::service_locator::AbstractContext& context) {
            return std::make_shared<DeviceDataProvider>(
                context.Get<qmodules::persistent_storage::PersistentStorage>(), true);
        });
}

ProcessorList RootContext::LoadProcessors(const std::vector<std::string>& keys) {
    ProcessorList list;
    for (const auto& key : keys) {
        if (key.empty()) {
            // An empty key keeps its place as a null entry, so positions match the key list. Keys
            // {"a", "", "b"} give a null at index 1, and PrepareApplicationContext then reports
            // entry 1.
            list.push_back(nullptr);
            continue;
        }
        auto asset = engine::assets::SettingsRegistry::Instance().Load(key);
        auto processor = std::dynamic_pointer_cast<ScriptableContextProcessor>(asset);
        // The cast gives null both for a null asset and for an asset of another type, so both end
        // in this error, with the key in its text.
        if (!processor) throw std::runtime_error("settings asset '" + key + "' is not a context processor");
        list.push_back(std::move(processor));
    }
    return list;
}

}  // namespace game
