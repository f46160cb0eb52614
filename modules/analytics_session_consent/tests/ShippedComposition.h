#pragma once
// Runs the shipped composition asset `key` (a `Processor`) over `context` and completes the
// composition: what it built of `Service`, or null when the asset is not a `Processor`.
#include <memory>

#include "engine/assets/SettingsAsset.h"
#include "service_locator/api/ServiceLocatorContext.h"

namespace sessionconsenttest {

template <class Processor, class Service>
std::shared_ptr<Service> ComposeShipped(const char* key,
                                        qmodules::service_locator::ServiceLocatorContext& context) {
    auto processor =
        std::dynamic_pointer_cast<Processor>(engine::assets::SettingsRegistry::Instance().Load(key));
    if (!processor) return nullptr;
    processor->PrefillContext(context);
    context.CompleteComposition();
    return context.Get<Service>();
}

}  // namespace sessionconsenttest
