/*
 * Gives the short class name used in messages, or an empty string for the empty value.
 */
#include "runtime_state_machine/api/StateType.h"

#include "engine/core/TypeName.h"

namespace qmodules::runtime_state_machine {

std::string StateType::Name() const {
    return _type ? engine::ShortName(*_type) : std::string();
}

}  // namespace qmodules::runtime_state_machine
