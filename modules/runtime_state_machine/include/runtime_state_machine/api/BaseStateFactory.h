#pragma once
// State factories: make a new state object on every entry into a state.
#include <functional>
#include <memory>

#include "runtime_state_machine/api/StateBase.h"

namespace qmodules::runtime_state_machine {

class BaseStateFactory {
  public:
    virtual ~BaseStateFactory() = default;
    virtual std::shared_ptr<StateBase> Create() = 0;
};

// A factory over a creation function, called on every Create().
class DelegateStateFactory final : public BaseStateFactory {
  public:
    explicit DelegateStateFactory(std::function<std::shared_ptr<StateBase>()> createState)
        : _createState(std::move(createState)) {}

    std::shared_ptr<StateBase> Create() override { return _createState ? _createState() : nullptr; }

  private:
    std::function<std::shared_ptr<StateBase>()> _createState;
};

}  // namespace qmodules::runtime_state_machine
