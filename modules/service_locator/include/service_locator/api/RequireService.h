#pragma once
// A factory's look-up of a service it cannot do without, such as an outside library the root
// registers before any module composes: the service, or std::logic_error naming who needed what.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service_locator/api/AbstractContext.h"

namespace qmodules::service_locator {

template <class T>
std::shared_ptr<T> RequireService(AbstractContext& context, std::string_view who, std::string_view what) {
    auto service = context.Get<T>();
    if (!service) {
        throw std::logic_error(std::string(who) + " needs " + std::string(what) +
                               ", which is not registered in the context");
    }
    return service;
}

}  // namespace qmodules::service_locator
