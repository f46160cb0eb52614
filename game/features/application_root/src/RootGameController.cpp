#include "application_root/RootGameController.h"

#include "engine/core/Time.h"

namespace game {

RootGameController::RootGameController(
    std::shared_ptr<qmodules::service_locator::AbstractContext> applicationContext)
    : _applicationContext(std::move(applicationContext)) {}

void RootGameController::Init() {
    engine::Time::SetTargetFrameRate(60);
}

void RootGameController::Dispose() {}

}  // namespace game
