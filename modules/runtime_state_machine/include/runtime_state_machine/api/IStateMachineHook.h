#pragma once
// IStateMachineHook: told before and after every exit and every entry; each call may take time and
// the transition waits for it. Payloads name the state types involved.
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "runtime_state_machine/api/StateType.h"

namespace qmodules::runtime_state_machine {

struct HookEnterPayload {
    StateType TargetType;  // the state being entered
};

struct HookExitPayload {
    StateType CurrentType;  // the state being left
    StateType TargetType;   // the state that will be entered
};

class IStateMachineHook {
  public:
    virtual ~IStateMachineHook() = default;
    virtual engine::tasks::Task<void> OnBeforeEnter(HookEnterPayload payload,
                                                    engine::tasks::CancellationToken cancellationToken) = 0;
    virtual engine::tasks::Task<void> OnAfterEnter(HookEnterPayload payload,
                                                   engine::tasks::CancellationToken cancellationToken) = 0;
    virtual engine::tasks::Task<void> OnBeforeExit(HookExitPayload payload,
                                                   engine::tasks::CancellationToken cancellationToken) = 0;
    virtual engine::tasks::Task<void> OnAfterExit(HookExitPayload payload,
                                                  engine::tasks::CancellationToken cancellationToken) = 0;
};

}  // namespace qmodules::runtime_state_machine
