#pragma once
// The settings asset through which a module composes its services into the context: immediate
// systems register ready instances, deferred systems register factories. Concrete processors are
// settings classes registered by name (see ENGINE_REGISTER_SETTINGS_CLASS) so that the entry
// point's list can name them.
#include <memory>
#include <vector>

#include "engine/assets/SettingsAsset.h"
#include "service_locator/api/ServiceLocatorContext.h"

namespace qmodules::service_locator {

class ScriptableContextProcessor : public engine::assets::SettingsAsset {
  public:
    void PrefillContext(ServiceLocatorContext& context) {
        ComposeImmediateSystems(context);
        ComposeDeferredSystems(context);
    }

  protected:
    virtual void ComposeImmediateSystems(ServiceLocatorContext& /*context*/) {}
    virtual void ComposeDeferredSystems(ServiceLocatorContext& /*context*/) {}
};

class ContextArbiter {
  public:
    static void PrefillContext(ServiceLocatorContext& serviceLocatorContext,
                               const std::vector<std::shared_ptr<ScriptableContextProcessor>>& processors) {
        for (const auto& p : processors) p->PrefillContext(serviceLocatorContext);
    }
};

}  // namespace qmodules::service_locator
