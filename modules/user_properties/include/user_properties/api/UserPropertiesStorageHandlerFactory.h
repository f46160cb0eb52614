/*
 * Makes the storage handler in a std::shared_ptr, which its std::enable_shared_from_this base
 * needs for shared_from_this to work.
 */
#pragma once
#include <memory>

#include "user_properties/api/UserPropertiesStorageHandler.h"

namespace qmodules::user_properties {

class UserPropertiesStorageHandlerFactory {
  public:
    UserPropertiesStorageHandlerFactory() = delete;
    static std::shared_ptr<UserPropertiesStorageHandler> Create(
        std::shared_ptr<persistent_storage::PersistentStorage> storage,
        std::shared_ptr<application_flow_tracker::FlowTracker> flowTracker,
        const UserPropertiesConfiguration& configuration) {
        // Both pointers are moved on unchecked, so a null one is left to the constructor.
        return std::make_shared<UserPropertiesStorageHandler>(std::move(storage), std::move(flowTracker),
                                                              configuration);
    }
};

}  // namespace qmodules::user_properties
