#pragma once
// Raised for a state machine that is misused (started twice, fired before it was started).
#include <stdexcept>
#include <string>

namespace qmodules::runtime_state_machine {

class RuntimeStateMachineException : public std::runtime_error {
  public:
    explicit RuntimeStateMachineException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qmodules::runtime_state_machine
