#pragma once
// The user-properties module's composition asset: deferred factories for the storage handler (over
// the context's PersistentStorage and FlowTracker) and then the service (over the handler), both
// with the configuration of its settings asset.
#include <memory>

#include "service_locator/api/ScriptableContextProcessor.h"
#include "user_properties/configuration/UserPropertiesSettings.h"

namespace qmodules::user_properties {

class UserPropertiesCoreContextProcessorScriptable final
    : public service_locator::ScriptableContextProcessor {
  public:
    // A key of a settings asset, or its fields inline; required.
    std::shared_ptr<UserPropertiesSettings> settings;

    void Deserialize(const nlohmann::json& fields) override;

  protected:
    void ComposeDeferredSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::user_properties
