/*
 * Makes the service in a std::shared_ptr, giving it the caller's share of the storage handler and
 * its own copy of the configuration.
 */
#pragma once
#include <memory>

#include "user_properties/api/UserPropertiesService.h"

namespace qmodules::user_properties {

class UserPropertiesServiceFactory {
  public:
    UserPropertiesServiceFactory() = delete;
    static std::shared_ptr<UserPropertiesService> Create(
        std::shared_ptr<UserPropertiesStorageHandler> storageHandler,
        const UserPropertiesConfiguration& configuration) {
        // A null handler is not checked here but passed on to the constructor.
        return std::make_shared<UserPropertiesService>(std::move(storageHandler), configuration);
    }
};

}  // namespace qmodules::user_properties
