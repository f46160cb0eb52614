#pragma once
// CoreGameState: the root state of a run.
#include <memory>

#include "application_root/IRootStateHandler.h"
#include "runtime_state_machine/api/StateBase.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class CoreGameState final : public qmodules::runtime_state_machine::StateBase {
  public:
    CoreGameState(std::shared_ptr<qmodules::service_locator::AbstractContext> context,
                  std::shared_ptr<IRootStateHandler> stateHandler);

    engine::tasks::Task<void> OnEnter(engine::tasks::CancellationToken cancellationToken) override;
    void Run() override;
    engine::tasks::Task<void> OnExit(engine::tasks::CancellationToken cancellationToken) override;

  private:
    std::shared_ptr<qmodules::service_locator::AbstractContext> _context;
    std::shared_ptr<IRootStateHandler> _stateHandler;
};

}  // namespace game
