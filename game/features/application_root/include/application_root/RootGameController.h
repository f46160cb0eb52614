#pragma once
// Owns the application's life after composition. Init sets the target frame rate; Dispose releases
// what the controller made, newest first.
#include <memory>

#include "engine/core/IDisposable.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class RootGameController final : public engine::IDisposable {
public:
    explicit RootGameController(std::shared_ptr<qmodules::service_locator::AbstractContext> applicationContext);

    void Init();
    void Dispose() override;

private:
    std::shared_ptr<qmodules::service_locator::AbstractContext> _applicationContext;
};

}  // namespace game
