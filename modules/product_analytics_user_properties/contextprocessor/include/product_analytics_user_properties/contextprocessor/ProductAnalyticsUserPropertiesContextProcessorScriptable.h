#pragma once
// The composition asset of the product-analytics user-properties proxy: its immediate step
// registers a ready proxy; it has no fields.
#include "service_locator/api/ScriptableContextProcessor.h"

namespace qmodules::product_analytics_user_properties {

class ProductAnalyticsUserPropertiesContextProcessorScriptable final
    : public service_locator::ScriptableContextProcessor {
  protected:
    void ComposeImmediateSystems(service_locator::ServiceLocatorContext& context) override;
};

}  // namespace qmodules::product_analytics_user_properties
