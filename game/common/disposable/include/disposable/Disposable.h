#pragma once
// Disposable: turns a callback into a disposable, so that an undo step can sit on a disposal stack.
// A null callback makes a disposable that does nothing. Main thread only.
#include <functional>

#include "engine/core/IDisposable.h"
#include "engine/core/MainThread.h"

namespace game {

class Disposable final : public engine::IDisposable {
  public:
    explicit Disposable(std::function<void()> onDispose) : _onDispose(std::move(onDispose)) {}

    void Dispose() override {
        ENGINE_ASSERT_MAIN_THREAD();
        if (_onDispose) _onDispose();
    }

  private:
    std::function<void()> _onDispose;
};

}  // namespace game
