#include "core/states/CoreGameState.h"

namespace game {

CoreGameState::CoreGameState(std::shared_ptr<qmodules::service_locator::AbstractContext> context,
                             std::shared_ptr<IRootStateHandler> stateHandler)
    : _context(std::move(context)), _stateHandler(std::move(stateHandler)) {}

engine::tasks::Task<void> CoreGameState::OnEnter(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

void CoreGameState::Run() {}

engine::tasks::Task<void> CoreGameState::OnExit(engine::tasks::CancellationToken) {
    return engine::tasks::CompletedTask();
}

}  // namespace game
