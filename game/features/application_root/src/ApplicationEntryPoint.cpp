/*
 * Composes the service context at start, completes it and hands it to a RootGameController, which
 * runs the game from Init on. The controller looks services up as early as its constructor, so the
 * composition has to be complete before it is made. The validation path repeats the same
 * composition on a context of its own and turns any standard exception into false.
 */
#include "application_root/ApplicationEntryPoint.h"

#include <exception>

#include "engine/log/DebugLog.h"
#include "engine/platform/FaultInjectingFileSystem.h"

namespace game {

using qmodules::service_locator::ServiceLocatorContext;

void ApplicationEntryPoint::OnStart() {
    _serviceLocatorContext = std::make_shared<ServiceLocatorContext>();
    RootContext::PrepareApplicationContext(*_serviceLocatorContext, scriptableContextProcessors, environment,
                                           libraries);
    _serviceLocatorContext->CompleteComposition();
    _rootGameController = std::make_shared<RootGameController>(_serviceLocatorContext);
    _rootGameController->Init();
}

// The two pointers are checked separately: if composition throws in OnStart, the context exists
// but the controller does not.
void ApplicationEntryPoint::OnDestroy() {
    if (_serviceLocatorContext) _serviceLocatorContext->Dispose();
    if (_rootGameController) _rootGameController->Dispose();
}

bool ApplicationEntryPoint::ValidateRootContext(const ProcessorList& processors,
                                                const ServiceLibraries& libraries) {
    try {
        ServiceLocatorContext context;
        // The check builds its own environment, so it needs none from the entry point.
        auto inMemory = std::make_shared<engine::platform::Environment>(
            std::make_shared<engine::platform::FaultInjectingFileSystem>(), "/validation");
        RootContext::PrepareApplicationContext(context, processors, inMemory, libraries);
        context.CompleteComposition();
    } catch (const std::exception& e) {
        engine::log::DebugLog::Error(std::string("Context is not valid: ") + e.what());
        return false;
    }
    engine::log::DebugLog::Log("Context is valid!");
    return true;
}

}  // namespace game
